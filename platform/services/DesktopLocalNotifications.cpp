#include "platform/services/DesktopLocalNotifications.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Calendar.h"
#include "platform/base/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Fired notifications are looked for at least this often, so a wall clock that jumps (suspend,
// a change of time zone) is noticed soon.
constexpr double kLongestWaitSeconds = 60;
// A notification found due later than this after its time was passed by a jump of the clock, not
// by the ordinary wait for the timer.
constexpr double kLateSeconds = 2 * kLongestWaitSeconds;

double now()
{
    return mainLoop().clock().now();
}

bool isRepeating(const NotificationTrigger& trigger)
{
    auto* calendar = std::get_if<CalendarTrigger>(&trigger);
    return calendar && calendar->repeats;
}

bool isTimeOfDay(int hour, int minute)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

// The reason a request cannot be added, or nothing.
std::optional<std::string> invalidReason(const NotificationRequest& request)
{
    if (request.identifier.empty())
        return "it has no identifier";
    if (auto* interval = std::get_if<TimeIntervalTrigger>(&request.trigger)) {
        if (!std::isfinite(interval->seconds) || interval->seconds <= 0)
            return "its time interval is not positive";
    } else if (auto* calendar = std::get_if<CalendarTrigger>(&request.trigger)) {
        if (!isTimeOfDay(calendar->hour, calendar->minute))
            return "its hour or minute is out of range";
    }
    if (request.placement.spacing < 0)
        return "its spacing is negative";
    if (const auto& quiet = request.placement.quietHours;
        quiet && (!isTimeOfDay(quiet->startHour, quiet->startMinute) || !isTimeOfDay(quiet->endHour, quiet->endMinute)))
        return "its quiet hours are no times of day";
    return std::nullopt;
}

// The first moment after `after`, and not before the trigger's own start, whose local time is
// hour:minute, in the device's time zone. Days where that time does not exist give the moment
// after the gap; repeated times their first one.
int64_t nextCalendarTime(const CalendarTrigger& trigger, double after)
{
    if (trigger.notBefore)
        after = std::max(after, double(*trigger.notBefore) - 1); // whole seconds: "after start − 1" is "from start on"
    auto calendar = Calendar::current();
    int64_t day = calendar->startOfDay(int64_t(std::floor(after)));
    for (int i = 0; i < 3; ++i) {
        DateParts parts = calendar->parts(calendar->addDays(day, i));
        auto at = calendar->date(parts.year, parts.month, parts.day, trigger.hour, trigger.minute);
        if (at && double(*at) > after)
            return *at;
    }
    return int64_t(after) + 86400; // not reached with a sane calendar
}

nlohmann::json toJson(const NotificationRequest& request, double fireAt)
{
    nlohmann::json trigger;
    if (auto* interval = std::get_if<TimeIntervalTrigger>(&request.trigger))
        trigger = { { "kind", "interval" }, { "seconds", interval->seconds } };
    else if (auto* calendar = std::get_if<CalendarTrigger>(&request.trigger)) {
        trigger = { { "kind", "calendar" }, { "hour", calendar->hour }, { "minute", calendar->minute }, { "repeats", calendar->repeats } };
        if (calendar->notBefore)
            trigger["notBefore"] = *calendar->notBefore;
    }
    nlohmann::json placement = { { "spacing", request.placement.spacing } };
    if (const auto& quiet = request.placement.quietHours)
        placement["quietHours"] = { quiet->startHour, quiet->startMinute, quiet->endHour, quiet->endMinute };
    if (request.placement.until)
        placement["until"] = *request.placement.until;
    return { { "identifier", request.identifier }, { "body", request.body }, { "defaultSound", request.defaultSound }, { "trigger", trigger },
        { "relevance", request.relevance }, { "placement", placement }, { "fireAt", fireAt } };
}

// A list written before requests carried a placement has none: those requests keep the default.
NotificationPlacement placementFromJson(const nlohmann::json& j)
{
    NotificationPlacement placement;
    if (!j.is_object())
        return placement;
    if (j.contains("spacing") && j["spacing"].is_number_integer())
        placement.spacing = j["spacing"].get<int64_t>();
    if (j.contains("until") && j["until"].is_number_integer())
        placement.until = j["until"].get<int64_t>();
    if (j.contains("quietHours") && j["quietHours"].is_array() && j["quietHours"].size() == 4) {
        const auto& q = j["quietHours"];
        if (std::all_of(q.begin(), q.end(), [](const nlohmann::json& n) { return n.is_number_integer(); }))
            placement.quietHours = QuietHours { q[0].get<int>(), q[1].get<int>(), q[2].get<int>(), q[3].get<int>() };
    }
    return placement;
}

std::optional<std::pair<NotificationRequest, double>> fromJson(const nlohmann::json& j)
{
    if (!j.is_object() || !j.contains("identifier") || !j["identifier"].is_string() || !j.contains("body") || !j["body"].is_string()
        || !j.contains("trigger") || !j["trigger"].is_object() || !j.contains("fireAt") || !j["fireAt"].is_number())
        return std::nullopt;
    NotificationRequest request;
    request.identifier = j["identifier"].get<std::string>();
    request.body = j["body"].get<std::string>();
    request.defaultSound = j.value("defaultSound", true);
    if (j.contains("relevance") && j["relevance"].is_number_integer())
        request.relevance = j["relevance"].get<int>();
    if (j.contains("placement"))
        request.placement = placementFromJson(j["placement"]);
    const auto& t = j["trigger"];
    std::string kind = t.value("kind", "");
    if (kind == "interval" && t.contains("seconds") && t["seconds"].is_number()) {
        request.trigger = TimeIntervalTrigger { t["seconds"].get<double>() };
    } else if (kind == "calendar" && t.contains("hour") && t["hour"].is_number_integer() && t.contains("minute") && t["minute"].is_number_integer()) {
        std::optional<int64_t> notBefore;
        if (t.contains("notBefore") && t["notBefore"].is_number_integer())
            notBefore = t["notBefore"].get<int64_t>();
        request.trigger = CalendarTrigger { t["hour"].get<int>(), t["minute"].get<int>(), t.value("repeats", true), notBefore };
    } else {
        return std::nullopt;
    }
    if (invalidReason(request))
        return std::nullopt;
    return std::make_pair(request, std::floor(j["fireAt"].get<double>())); // a list may hold fractions of a second
}

} // namespace

struct DesktopLocalNotifications::Entry {
    NotificationRequest request;
    double fireAt = 0; // whole seconds
};

struct DesktopLocalNotifications::State : std::enable_shared_from_this<State> {
    std::filesystem::path file;
    std::vector<Entry> entries; // sorted by fireAt
    std::optional<bool> authorization;
    bool isAsking = false;
    std::vector<std::function<void(bool)>> waitingForAnswer;
    NotificationResponseDelegate* delegate = nullptr;
    PermissionPrompt prompt;
    BannerPresenter banner;
    NotificationDisplay* display = nullptr;
    bool isForeground = true;
    std::vector<NotificationRequest> waitingBanners;
    Cancellable timer;
    bool isSaveScheduled = false;
    // The file exists but could not be read: it is never written over in this session, so a
    // passing read error costs no pending notification. Changes stay in memory.
    bool keepsFileUntouched = false;

    void sortAndTrim()
    {
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.fireAt < b.fireAt; });
        while (entries.size() > kMaximumPending) {
            log("Local notification \"" + entries.back().request.identifier + "\" dropped: more than 64 are pending");
            entries.pop_back();
        }
    }

    void load()
    {
        if (file.empty() || !files::exists(file))
            return;
        std::string error;
        auto text = files::readText(file, &error);
        if (!text) {
            keepsFileUntouched = true;
            log("Local notifications: cannot read " + error + "; starting empty and leaving the file as it is");
            return;
        }
        auto j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            moveAside();
            return;
        }
        if (j.contains("authorization") && j["authorization"].is_boolean())
            authorization = j["authorization"].get<bool>();
        const double t = now();
        if (j.contains("pending") && j["pending"].is_array()) {
            for (const auto& item : j["pending"]) {
                auto parsed = fromJson(item);
                if (!parsed)
                    continue;
                auto& [request, fireAt] = *parsed;
                if (isRepeating(request.trigger))
                    fireAt = double(nextCalendarTime(std::get<CalendarTrigger>(request.trigger), t));
                else if (fireAt <= t)
                    continue; // its time passed while the program was closed
                std::erase_if(entries, [&](const Entry& e) { return e.request.identifier == request.identifier; });
                entries.push_back({ request, fireAt });
            }
        }
        sortAndTrim();
    }

    // Keeps a damaged list beside the file for whoever wants to look at it; the next save starts
    // a new one.
    void moveAside()
    {
        std::filesystem::path aside;
        if (auto status = files::moveAsideAsCorrupt(file, int64_t(std::floor(now())), &aside); !status) {
            keepsFileUntouched = true;
            log("Local notifications: the pending list " + file.string() + " is unreadable and could not be moved aside (" + status.error
                + "); starting empty and leaving it as it is");
            return;
        }
        log("Local notifications: the pending list " + file.string() + " is unreadable; moved to " + aside.string() + " and starting empty");
    }

    void save()
    {
        isSaveScheduled = false;
        if (keepsFileUntouched) {
            log("Local notifications: not saved: " + file.string() + " could not be read, so it is left as it is");
            return;
        }
        nlohmann::json pending = nlohmann::json::array();
        for (const auto& e : entries)
            pending.push_back(toJson(e.request, e.fireAt));
        nlohmann::json j = { { "pending", pending } };
        if (authorization)
            j["authorization"] = *authorization;
        if (auto status = files::createDirectories(file.parent_path()); !status)
            log("Local notifications: " + status.error);
        if (auto status = files::writeText(file, j.dump(), 0600); !status)
            log("Local notifications: " + status.error);
    }

    void scheduleSave()
    {
        if (isSaveScheduled)
            return;
        isSaveScheduled = true;
        std::weak_ptr<State> weak = weak_from_this();
        mainLoop().post([weak] {
            if (auto self = weak.lock(); self && self->isSaveScheduled)
                self->save();
        });
    }

    void changed()
    {
        scheduleSave();
        reschedule();
    }

    void reschedule()
    {
        timer.cancel();
        // Without permission requests stay pending and are never shown.
        if (entries.empty() || authorization != true)
            return;
        double wait = std::clamp(entries.front().fireAt - now(), 0.0, kLongestWaitSeconds);
        std::weak_ptr<State> weak = weak_from_this();
        timer = mainLoop().postAfter(seconds(wait), [weak] {
            if (auto self = weak.lock()) {
                self->fireDue();
                self->reschedule();
            }
        });
    }

    void fireDue()
    {
        const double t = now();
        auto earliest = std::find_if(entries.begin(), entries.end(), [t](const Entry& e) { return e.fireAt <= t; });
        if (earliest == entries.end())
            return;
        // Entries are sorted, so the first due one is the earliest.
        const bool isLate = t - earliest->fireAt > kLateSeconds;
        std::vector<NotificationRequest> fired = isLate ? fireAfterJump(t) : fireAllDue(t);
        sortAndTrim();
        scheduleSave();
        // A notification due while the window is in front is not shown.
        if (isForeground)
            return;
        for (const auto& request : fired) {
            if (display && display->show(request, responder(request)))
                continue;
            waitingBanners.push_back(request);
        }
    }

    // Moves a fired entry on: a repeating one to its next time after `t`, a one-shot one out of the list.
    std::vector<Entry>::iterator advancePast(std::vector<Entry>::iterator it, double t)
    {
        if (!isRepeating(it->request.trigger))
            return entries.erase(it);
        it->fireAt = double(nextCalendarTime(std::get<CalendarTrigger>(it->request.trigger), t));
        return ++it;
    }

    std::vector<NotificationRequest> fireAllDue(double t)
    {
        std::vector<NotificationRequest> fired;
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->fireAt > t) {
                ++it;
                continue;
            }
            fired.push_back(it->request);
            it = advancePast(it, t);
        }
        return fired;
    }

    // After a jump of the clock to `t`: the most relevant overdue notification (the earliest
    // among equals) fires now, unless its placement keeps it from now (the quiet hours, or a
    // repeating one close by); then it is placed like the rest. Repeating notifications keep their
    // hour: one passed over waits for its next day. The one-shot ones are placed again in their
    // planned order, the chosen one first, each by its own placement, never earlier than planned
    // nor before the one placed before it; one pushed past its `until` is dropped. Overdue ones
    // passed over with no spacing are dropped too: nothing would keep them from coming all at once
    // with the chosen one.
    std::vector<NotificationRequest> fireAfterJump(double t)
    {
        auto chosen = entries.end();
        for (auto it = entries.begin(); it != entries.end() && it->fireAt <= t; ++it) {
            if (chosen == entries.end() || it->request.relevance > chosen->request.relevance)
                chosen = it;
        }
        const std::string chosenId = chosen->request.identifier;
        const NotificationPlacement chosenPlacement = chosen->request.placement;
        const bool isChosenRepeating = isRepeating(chosen->request.trigger);

        std::vector<int64_t> placed; // the times of what fires now and of what is placed to come
        for (auto& e : entries) {
            if (!isRepeating(e.request.trigger))
                continue;
            if (e.fireAt <= t)
                e.fireAt = double(nextCalendarTime(std::get<CalendarTrigger>(e.request.trigger), t));
            placed.push_back(int64_t(std::llround(e.fireAt)));
        }
        const int64_t second = int64_t(std::floor(t));
        std::vector<NotificationRequest> fired;
        if (chosenPlacement.firstAllowedTime(second, placed) == second) {
            auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.request.identifier == chosenId; });
            fired.push_back(it->request);
            if (!isChosenRepeating)
                entries.erase(it);
            placed.push_back(second);
        }

        std::vector<Entry*> oneShots;
        for (auto& e : entries) {
            if (!isRepeating(e.request.trigger))
                oneShots.push_back(&e);
        }
        std::stable_partition(oneShots.begin(), oneShots.end(), [&](const Entry* e) { return e->request.identifier == chosenId; });
        std::vector<std::string> dropped;
        int64_t previous = second;
        for (Entry* e : oneShots) {
            const bool isPassedOver = e->fireAt <= t && e->request.identifier != chosenId;
            std::optional<int64_t> at;
            if (!isPassedOver || e->request.placement.spacing > 0)
                at = e->request.placement.firstAllowedTime(std::max(int64_t(e->fireAt), previous), placed);
            if (!at) {
                dropped.push_back(e->request.identifier);
                continue;
            }
            e->fireAt = double(*at);
            placed.push_back(*at);
            previous = *at;
        }
        for (const auto& identifier : dropped) {
            log("Local notification \"" + identifier + "\" dropped: after the clock jumped it has no time left to come");
            std::erase_if(entries, [&](const Entry& e) { return e.request.identifier == identifier; });
        }
        return fired;
    }

    std::function<void(NotificationResponse::Action)> responder(const NotificationRequest& request)
    {
        std::weak_ptr<State> weak = weak_from_this();
        return [weak, request](NotificationResponse::Action action) {
            auto self = weak.lock();
            if (!self || !self->delegate)
                return;
            NotificationResponse response;
            response.action = action;
            response.requestIdentifier = request.identifier;
            response.body = request.body;
            self->delegate->didReceive(response, [] { });
        };
    }

    void showWaitingBanners()
    {
        auto waiting = std::move(waitingBanners);
        waitingBanners.clear();
        if (!banner)
            return;
        for (const auto& request : waiting)
            banner(request, responder(request));
    }

    void answer(bool granted)
    {
        authorization = granted;
        isAsking = false;
        auto waiting = std::move(waitingForAnswer);
        waitingForAnswer.clear();
        for (auto& completion : waiting) {
            if (completion)
                completion(granted);
        }
        changed();
    }
};

DesktopLocalNotifications::DesktopLocalNotifications(std::filesystem::path file)
    : m(std::make_shared<State>())
{
    m->file = std::move(file);
    m->load();
    m->reschedule();
}

DesktopLocalNotifications::~DesktopLocalNotifications()
{
    m->timer.cancel();
    if (m->isSaveScheduled)
        m->save();
}

void DesktopLocalNotifications::requestAuthorization(AuthorizationOptions, std::function<void(bool)> completion)
{
    std::weak_ptr<State> weak = m;
    if (m->authorization) {
        bool granted = *m->authorization;
        mainLoop().post([completion = std::move(completion), granted] {
            if (completion)
                completion(granted);
        });
        return;
    }
    m->waitingForAnswer.push_back(std::move(completion));
    if (m->isAsking)
        return;
    m->isAsking = true;
    // The question is asked on the next turn, so the answer never arrives inside this call.
    mainLoop().post([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        auto onAnswer = [weak](bool granted) {
            mainLoop().post([weak, granted] {
                if (auto self = weak.lock(); self && self->isAsking)
                    self->answer(granted);
            });
        };
        if (self->prompt)
            self->prompt(onAnswer);
        else
            onAnswer(false); // nobody to ask: as if the learner said no
    });
}

void DesktopLocalNotifications::removeAllPending()
{
    m->entries.clear();
    m->changed();
}

void DesktopLocalNotifications::add(const NotificationRequest& request)
{
    if (auto reason = invalidReason(request)) {
        log("Local notification \"" + request.identifier + "\" not added: " + *reason);
        return;
    }
    // Times are whole seconds, as their placement counts them: an interval counts from the second
    // it is added in, so a reminder placed at the edge of another's spacing window stays there.
    double fireAt = 0;
    if (auto* interval = std::get_if<TimeIntervalTrigger>(&request.trigger))
        fireAt = std::floor(now()) + std::ceil(interval->seconds);
    else
        fireAt = double(nextCalendarTime(std::get<CalendarTrigger>(request.trigger), now()));
    std::erase_if(m->entries, [&](const Entry& e) { return e.request.identifier == request.identifier; });
    m->entries.push_back({ request, fireAt });
    m->sortAndTrim();
    m->changed();
}

std::vector<NotificationRequest> DesktopLocalNotifications::pendingRequests() const
{
    std::vector<NotificationRequest> requests;
    for (const auto& e : m->entries)
        requests.push_back(e.request);
    return requests;
}

void DesktopLocalNotifications::setDelegate(NotificationResponseDelegate* delegate)
{
    m->delegate = delegate;
}

void DesktopLocalNotifications::setPermissionPrompt(PermissionPrompt prompt)
{
    m->prompt = std::move(prompt);
}

void DesktopLocalNotifications::setBannerPresenter(BannerPresenter presenter)
{
    m->banner = std::move(presenter);
}

void DesktopLocalNotifications::setDisplay(NotificationDisplay* display)
{
    m->display = display;
}

void DesktopLocalNotifications::setForeground(bool isForeground)
{
    if (m->isForeground == isForeground)
        return;
    m->isForeground = isForeground;
    if (isForeground)
        m->showWaitingBanners();
}

std::optional<int64_t> DesktopLocalNotifications::nextFireTime(const std::string& identifier) const
{
    for (const auto& e : m->entries) {
        if (e.request.identifier == identifier)
            return int64_t(std::llround(e.fireAt));
    }
    return std::nullopt;
}

void DesktopLocalNotifications::flush()
{
    m->save();
}

std::filesystem::path desktopNotificationsPath(const std::filesystem::path& dataRoot)
{
    return dataRoot / "Application Support" / "notifications" / "pending.json";
}

} // namespace platform
