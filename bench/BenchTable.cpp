// The runner behind `make bench`: runs every benchmark program beside it (bench_*) with JSON output,
// then prints one table of the goals the benchmarks declared (see BenchSupport.h): operation, goal,
// median, 95th percentile where there is one, met or not. A program that fails (an exit status, a
// signal, an error a benchmark reported, or no readable results) is named in the table and the
// others still run.
//
//   run_benchmarks [--dir DIR] [PROGRAM...] [-- ARGUMENT...]
//
// PROGRAM names the programs to run (all when none); the arguments after "--" go to every program
// (e.g. --benchmark_filter=Swipe). The results stay in DIR/results/PROGRAM.json.
// Exit status: 0 when every program ran cleanly and every goal was met, 1 when a goal was missed,
// 2 when a program failed.

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Result keys starting with this prefix declare a goal, and the rest of the key names the figure
// it bounds: "goal_time" bounds the time and "goal_heap_kb" bounds the counter "heap_kb".
constexpr const char* kGoalPrefix = "goal_";
// The figure name that stands for the benchmark's measured real time rather than for a counter.
constexpr const char* kTimeFigure = "time";

// One goal of one benchmark: the measured value, its bound and the unit both are shown in.
struct Figure {
    std::string name;
    double value = 0;
    double limit = 0;
    std::string unit;
    // The bound is exclusive, so a value of exactly 16 against a goal of 16 counts as missed.
    bool met() const { return value < limit; }
};

// One table line; a row with no figures stands for a failed program or benchmark, while a row with
// figures and a failure also had a goal on a figure it did not report.
struct Row {
    std::string program;
    std::string operation;
    std::vector<Figure> figures; // empty for a failure row
    std::string failure;         // why the program or the benchmark failed
};

// Takes the unit from the counter's suffix, so "startup_ms" reads in ms and "heap_kb" in KB; a
// counter with none of the four suffixes gets no unit.
std::string unitOf(const std::string& counter)
{
    auto endsWith = [&](const char* suffix) {
        const size_t n = std::strlen(suffix);
        return counter.size() >= n && counter.compare(counter.size() - n, n, suffix) == 0;
    };
    if (endsWith("_ms"))
        return "ms";
    if (endsWith("_us"))
        return "µs";
    if (endsWith("_kb"))
        return "KB";
    if (endsWith("_mb"))
        return "MB";
    return "";
}

// Keeps about three significant digits: 123.4 prints as "123", 12.34 as "12.3" and 1.234 as
// "1.23".
std::string format(double value, const std::string& unit)
{
    char text[64];
    const double magnitude = std::fabs(value);
    std::snprintf(text, sizeof text, magnitude >= 100 ? "%.0f" : magnitude >= 10 ? "%.1f" : "%.2f", value);
    return unit.empty() ? std::string(text) : std::string(text) + " " + unit;
}

// A bound as it was written: 25, 0.5, 2048.
std::string formatLimit(double value, const std::string& unit)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return unit.empty() ? std::string(text) : std::string(text) + " " + unit;
}

// Microseconds are reported as "us" and shown as "µs"; other units such as "ns" and "ms" pass
// through unchanged.
std::string unitOfTime(const std::string& timeUnit) { return timeUnit == "us" ? "µs" : timeUnit; }

// The goal rows of one program's JSON results; the benchmarks that reported an error as failures.
std::vector<Row> rowsOf(const std::string& program, const json& results)
{
    // A run's entries by name: the plain iterations and, with repetitions, the aggregates.
    std::map<std::string, json> chosen;
    // The names in the order they first appear, since the map would sort them alphabetically.
    std::vector<std::string> order;
    std::vector<Row> rows;
    // Results without a "benchmarks" array yield no rows at all.
    for (const auto& entry : results.value("benchmarks", json::array())) {
        // All repetitions and aggregates of one benchmark share run_name, which lets them meet
        // under one key; name is the fallback.
        const std::string name = entry.value("run_name", entry.value("name", std::string()));
        // A benchmark that reported an error becomes a failure row at once, ahead of all goal rows
        // of the program.
        if (entry.value("error_occurred", false)) {
            rows.push_back({ program, name, {}, entry.value("error_message", std::string("error")) });
            continue;
        }
        const bool aggregate = entry.value("run_type", std::string()) == "aggregate";
        // Only the median aggregate is kept; mean, standard deviation and other aggregates are
        // dropped.
        if (aggregate && entry.value("aggregate_name", std::string()) != "median")
            continue;
        if (!chosen.count(name))
            order.push_back(name);
        // The median aggregate wins over the repetitions it sums up.
        if (aggregate || !chosen.count(name) || chosen[name].value("run_type", std::string()) != "aggregate")
            chosen[name] = entry;
    }
    for (const auto& name : order) {
        // With five repetitions, the plain entries replace one another until the median aggregate
        // arrives, and after that no plain entry can displace it.
        const json& entry = chosen[name];
        Row row { program, name, {}, {} };
        // Every numeric key with the goal prefix makes one figure; goal keys with non-numeric
        // values are ignored.
        for (const auto& [key, value] : entry.items()) {
            if (key.rfind(kGoalPrefix, 0) != 0 || !value.is_number())
                continue;
            Figure figure;
            figure.name = key.substr(std::strlen(kGoalPrefix));
            figure.limit = value.get<double>();
            // The time goal is compared with the real (wall) time in the benchmark's own time
            // unit, taken as ns when none is given.
            if (figure.name == kTimeFigure) {
                figure.value = entry.value("real_time", 0.0);
                figure.unit = unitOfTime(entry.value("time_unit", std::string("ns")));
            } else if (entry.contains(figure.name) && entry[figure.name].is_number()) {
                figure.value = entry[figure.name].get<double>();
                figure.unit = unitOf(figure.name);
            } else {
                // When several figures are missing only the last one is named, and the row is kept
                // even if no figure remains.
                row.failure = "goal on the missing figure " + figure.name;
                continue;
            }
            row.figures.push_back(figure);
        }
        // Benchmarks that declared no goal and had no failure produce no row.
        if (!row.figures.empty() || !row.failure.empty())
            rows.push_back(row);
    }
    return rows;
}

// Turns a wait status into words, e.g. an exit code of 3 gives "exit status 3"; a signal without a
// known abbreviation is shown by its number.
std::string describeStatus(int status)
{
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = sigabbrev_np(signal);
        return std::string("killed by signal ") + (name ? std::string("SIG") + name : std::to_string(signal));
    }
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    return "did not finish";
}

// Runs one program with its output on ours; its wait status, or -1 when it could not start.
int run(const fs::path& program, const fs::path& output, const std::vector<std::string>& extra)
{
    std::vector<std::string> arguments { program.string(), "--benchmark_out=" + output.string(), "--benchmark_out_format=json" };
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // The pointers refer into the strings of `arguments`, which is not changed again before execv
    // uses them.
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Flushing first keeps buffered output of the parent from being written a second time by the
    // forked child.
    std::cout.flush();
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // execv takes the path as given, with no PATH search; if it fails, the child exits with
        // 127, which the table shows as "exit status 127".
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // A wait interrupted by a signal is retried; any other wait error is reported as "could not
    // start".
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

// Which column a figure goes to.
enum class Column { Median, P95, Other };
// The time figure and names containing "median" go to the median column, names containing "p95" go
// to the p95 column, and every other figure is listed by name in the median column.
Column columnOf(const Figure& f)
{
    if (f.name == kTimeFigure || f.name.find("median") != std::string::npos)
        return Column::Median;
    if (f.name.find("p95") != std::string::npos)
        return Column::P95;
    return Column::Other;
}

void printTable(const std::vector<Row>& rows)
{
    std::vector<std::vector<std::string>> cells { { "program", "operation", "goal", "median", "p95", "met" } };
    for (const auto& row : rows) {
        // Drops the "BM_" prefix, so "BM_ShowToFirstFrame" shows as "ShowToFirstFrame".
        std::string operation = row.operation.rfind("BM_", 0) == 0 ? row.operation.substr(3) : row.operation;
        if (row.figures.empty()) {
            // A program-level failure has no operation and is shown as "(program)".
            cells.push_back({ row.program, operation.empty() ? "(program)" : operation, row.failure, "", "", "FAILED" });
            continue;
        }
        std::string goal, median, p95;
        // A row with a failure never counts as met, even when all its reported figures are under
        // their bounds.
        bool met = row.failure.empty();
        for (const auto& f : row.figures) {
            const Column column = columnOf(f);
            const std::string label = column == Column::Median ? (f.name == kTimeFigure ? "time" : "median")
                : column == Column::P95                          ? "p95"
                                                                 : f.name;
            // Builds the goal text from each figure's label and bound, e.g. "time < 16 ms, p95 <
            // 25 ms".
            goal += (goal.empty() ? "" : ", ") + label + " < " + formatLimit(f.limit, f.unit);
            const std::string value = format(f.value, f.unit);
            if (column == Column::P95)
                p95 = value;
            else if (column == Column::Median)
                median = value;
            else
                median += (median.empty() ? "" : ", ") + f.name + " " + value;
            met = met && f.met();
        }
        if (!row.failure.empty())
            goal += " (" + row.failure + ")";
        cells.push_back({ row.program, operation, goal, median, p95, met ? "yes" : "NO" });
    }
    // Column widths in characters, not bytes (µ and ö are two bytes).
    auto width = [](const std::string& s) {
        // UTF-8 continuation bytes have the bits 10 on top, so counting all other bytes counts
        // characters: "µs" is three bytes but two characters wide.
        return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    };
    std::vector<size_t> widths(cells.front().size(), 0);
    for (const auto& line : cells)
        for (size_t i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], width(line[i]));
    for (size_t n = 0; n < cells.size(); ++n) {
        std::string text;
        for (size_t i = 0; i < cells[n].size(); ++i) {
            text += cells[n][i];
            if (i + 1 < cells[n].size())
                text += std::string(widths[i] - width(cells[n][i]) + 2, ' ');
        }
        std::cout << text << "\n";
        if (n == 0) {
            size_t total = 0;
            for (auto w : widths)
                total += w + 2;
            // The rule under the header spans all columns, without the final two-space gap.
            std::cout << std::string(total - 2, '-') << "\n";
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Programs and results default to the folder of this executable, read through the Linux /proc
    // link; --dir replaces it.
    fs::path dir = fs::canonical("/proc/self/exe").parent_path();
    std::vector<std::string> wanted;
    std::vector<std::string> extra;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") {
            extra.assign(argv + i + 1, argv + argc);
            break;
        }
        // A trailing "--dir" with no value is taken as a program name and so fails the check
        // below.
        if (argument == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else
            wanted.push_back(argument);
    }
    std::vector<fs::path> programs;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Only executable regular files whose names start with "bench_" are counted as benchmark
        // programs.
        if (name.rfind("bench_", 0) != 0 || !entry.is_regular_file() || access(entry.path().c_str(), X_OK) != 0)
            continue;
        if (wanted.empty() || std::find(wanted.begin(), wanted.end(), name) != wanted.end())
            programs.push_back(entry.path());
    }
    // Sorting gives a fixed run and table order, since directory iteration order is unspecified.
    std::sort(programs.begin(), programs.end());
    for (const auto& name : wanted) {
        // A requested name that matched no program stops everything with status 2 before any
        // program runs.
        if (std::none_of(programs.begin(), programs.end(), [&](const fs::path& p) { return p.filename() == name; })) {
            std::cerr << "no benchmark program " << name << " in " << dir << "\n";
            return 2;
        }
    }
    const fs::path results = dir / "results";
    fs::create_directories(results);

    std::vector<Row> rows;
    int failedPrograms = 0;
    for (const auto& program : programs) {
        const std::string name = program.filename().string();
        const fs::path output = results / (name + ".json");
        // Old results are removed first, so a program that dies before writing shows "no results"
        // rather than stale figures.
        fs::remove(output);
        std::cout << "\n=== " << name << " ===" << std::endl;
        const int status = run(program, output, extra);
        std::vector<Row> found;
        std::string failure;
        json parsed;
        std::ifstream in(output);
        // Results are read even after a nonzero status, so a program that crashed late still shows
        // the goals it wrote.
        if (in) {
            try {
                parsed = json::parse(in);
                found = rowsOf(name, parsed);
            } catch (const json::exception&) {
                failure = "results unreadable";
            }
        } else {
            failure = "no results";
        }
        if (status != 0)
            failure = status < 0 ? "could not start" : describeStatus(status) + (failure.empty() ? "" : ", " + failure);
        // A row without figures is a benchmark that reported an error or whose goals all named
        // missing figures; either one marks the program as failed.
        const bool benchmarkFailed = std::any_of(found.begin(), found.end(), [](const Row& r) { return r.figures.empty(); });
        if (!failure.empty() || benchmarkFailed)
            ++failedPrograms;
        // The program's own failure row goes before the rows it did produce.
        if (!failure.empty())
            rows.push_back({ name, "", {}, failure });
        rows.insert(rows.end(), found.begin(), found.end());
    }

    std::cout << "\n";
    printTable(rows);
    // Every figure counts as one goal, including figures on rows that also carry a failure.
    int goals = 0, missed = 0;
    for (const auto& row : rows) {
        for (const auto& f : row.figures) {
            ++goals;
            missed += f.met() ? 0 : 1;
        }
    }
    std::cout << "\n"
              << programs.size() - size_t(failedPrograms) << " of " << programs.size() << " programs ran cleanly; " << goals - missed
              << " of " << goals << " goals met.\n";
    // A failed program outranks missed goals in the exit status.
    if (failedPrograms > 0)
        return 2;
    return missed > 0 ? 1 : 0;
}
