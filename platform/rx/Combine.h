#pragma once

// Operators over several streams: combineLatest, zip, merge. Each serialises its downstream calls,
// so the sources may emit on different threads.

#include "platform/rx/Single.h"

#include <tuple>

namespace rx {

namespace detail {

template <class X>
concept StreamLike = requires(const X& x) { x.asObservable(); };

template <class State, size_t I, class T>
class IndexedObserver final : public Observer<T> {
public:
    explicit IndexedObserver(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    void onNext(const T& v) override { m_state->template next<I>(v); }
    void onError(const Error& e) override { m_state->error(e); }
    void onCompleted() override { m_state->template complete<I>(); }

private:
    std::shared_ptr<State> m_state;
};

template <class State, class Tuple, size_t... Is>
Disposable subscribeIndexed(const std::shared_ptr<State>& state, const Tuple& sources, std::index_sequence<Is...>)
{
    (state->all->add(std::get<Is>(sources).subscribe(
         std::make_shared<IndexedObserver<State, Is, typename std::tuple_element_t<Is, Tuple>::Element>>(state))),
        ...);
    return Disposable(state->all);
}

template <class... Ts>
class CombineLatestState final : public SharedSink<std::tuple<Ts...>> {
public:
    using Tuple = std::tuple<Ts...>;
    using SharedSink<Tuple>::SharedSink;

    template <size_t I>
    void next(const std::tuple_element_t<I, Tuple>& v)
    {
        std::lock_guard lock(this->mutex);
        if (this->done)
            return;
        auto& slot = std::get<I>(m_values);
        if (!slot)
            ++m_filled;
        slot = v;
        if (m_filled == sizeof...(Ts))
            this->down->onNext(current(std::index_sequence_for<Ts...> {}));
    }
    template <size_t I>
    void complete()
    {
        // A source that ends without a value means no combination can ever be made.
        this->completeIf([this] { return ++m_completed >= sizeof...(Ts) || !std::get<I>(m_values); });
    }

private:
    template <size_t... Is>
    Tuple current(std::index_sequence<Is...>) const
    {
        return Tuple(*std::get<Is>(m_values)...);
    }

    std::tuple<std::optional<Ts>...> m_values;
    size_t m_filled = 0;
    size_t m_completed = 0;
};

template <class... Ts>
class ZipState final : public SharedSink<std::tuple<Ts...>> {
public:
    using Tuple = std::tuple<Ts...>;
    using SharedSink<Tuple>::SharedSink;

    template <size_t I>
    void next(const std::tuple_element_t<I, Tuple>& v)
    {
        this->completeIf([&] {
            std::get<I>(m_queues).push_back(v);
            if (!allReady(std::index_sequence_for<Ts...> {}))
                return false;
            this->down->onNext(takeFronts(std::index_sequence_for<Ts...> {}));
            return anyExhausted(std::index_sequence_for<Ts...> {});
        });
    }
    template <size_t I>
    void complete()
    {
        this->completeIf([this] {
            m_completed[I] = true;
            return std::get<I>(m_queues).empty();
        });
    }

private:
    template <size_t... Is>
    bool allReady(std::index_sequence<Is...>) const
    {
        return (!std::get<Is>(m_queues).empty() && ...);
    }
    template <size_t... Is>
    bool anyExhausted(std::index_sequence<Is...>) const
    {
        return ((m_completed[Is] && std::get<Is>(m_queues).empty()) || ...);
    }
    template <size_t... Is>
    Tuple takeFronts(std::index_sequence<Is...>)
    {
        Tuple t(std::move(std::get<Is>(m_queues).front())...);
        (std::get<Is>(m_queues).pop_front(), ...);
        return t;
    }

    std::tuple<std::deque<Ts>...> m_queues;
    bool m_completed[sizeof...(Ts)] = {};
};

template <template <class...> class State, class... Ts>
Observable<std::tuple<Ts...>> combineTuple(std::tuple<Observable<Ts>...> sources)
{
    using Tuple = std::tuple<Ts...>;
    return Observable<Tuple>(makeSource<Tuple>([sources = std::move(sources)](const ObserverPtr<Tuple>& o) {
        auto state = std::make_shared<State<Ts...>>(o);
        return subscribeIndexed(state, sources, std::index_sequence_for<Ts...> {});
    }));
}

template <template <class...> class State, class Args, size_t... Is>
auto combineSelected(const Args& args, std::index_sequence<Is...>)
{
    auto f = std::get<sizeof...(Is)>(args);
    return combineTuple<State>(std::make_tuple(std::get<Is>(args).asObservable()...)).map([f](const auto& t) {
        return std::apply(f, t);
    });
}

// Sources given as any streams (Observable, Single, Maybe, subjects), optionally followed by a
// function combining their values.
template <template <class...> class State, class... Args>
auto combineArgs(const Args&... args)
{
    using Last = std::tuple_element_t<sizeof...(Args) - 1, std::tuple<Args...>>;
    if constexpr (StreamLike<Last>)
        return combineTuple<State>(std::make_tuple(args.asObservable()...));
    else
        return combineSelected<State>(std::forward_as_tuple(args...), std::make_index_sequence<sizeof...(Args) - 1> {});
}

template <class T>
class CombineLatestListState final : public SharedSink<std::vector<T>> {
public:
    CombineLatestListState(ObserverPtr<std::vector<T>> down, size_t count)
        : SharedSink<std::vector<T>>(std::move(down))
        , m_values(count)
    {
    }
    void next(size_t i, const T& v)
    {
        std::lock_guard lock(this->mutex);
        if (this->done)
            return;
        if (!m_values[i])
            ++m_filled;
        m_values[i] = v;
        if (m_filled < m_values.size())
            return;
        std::vector<T> out;
        out.reserve(m_values.size());
        for (const auto& value : m_values)
            out.push_back(*value);
        this->down->onNext(out);
    }
    void complete(size_t i)
    {
        this->completeIf([this, i] { return ++m_completed >= m_values.size() || !m_values[i]; });
    }

private:
    std::vector<std::optional<T>> m_values;
    size_t m_filled = 0;
    size_t m_completed = 0;
};

template <class T>
class ListObserver final : public Observer<T> {
public:
    ListObserver(std::shared_ptr<CombineLatestListState<T>> state, size_t index)
        : m_state(std::move(state))
        , m_index(index)
    {
    }
    void onNext(const T& v) override { m_state->next(m_index, v); }
    void onError(const Error& e) override { m_state->error(e); }
    void onCompleted() override { m_state->complete(m_index); }

private:
    std::shared_ptr<CombineLatestListState<T>> m_state;
    size_t m_index;
};

} // namespace detail

// Once every source has emitted, emits the latest value of each whenever any of them emits:
// combineLatest(a, b, c) gives Observable<std::tuple<A, B, C>>, combineLatest(a, b, f) gives
// Observable<decltype(f(a, b))>. Completes when all sources have completed (or one completed without
// ever emitting); fails with the first error.
template <class... Args>
    requires(sizeof...(Args) >= 2)
auto combineLatest(const Args&... args)
{
    return detail::combineArgs<detail::CombineLatestState>(args...);
}

// The same for a list of sources of one type; an empty list completes at once.
template <class T>
Observable<std::vector<T>> combineLatest(std::vector<Observable<T>> sources)
{
    return Observable<std::vector<T>>(detail::makeSource<std::vector<T>>([sources = std::move(sources)](const ObserverPtr<std::vector<T>>& o) {
        if (sources.empty()) {
            o->onCompleted();
            return Disposable();
        }
        auto state = std::make_shared<detail::CombineLatestListState<T>>(o, sources.size());
        for (size_t i = 0; i < sources.size(); ++i)
            state->all->add(sources[i].subscribe(std::make_shared<detail::ListObserver<T>>(state, i)));
        return Disposable(state->all);
    }));
}

// Pairs the n-th values of the sources: zip(a, b) gives Observable<std::tuple<A, B>>, zip(a, b, f)
// gives Observable<decltype(f(a, b))>. Completes once a completed source has no value left.
template <class... Args>
    requires(sizeof...(Args) >= 2)
auto zip(const Args&... args)
{
    return detail::combineArgs<detail::ZipState>(args...);
}

// Both results of two Singles (or more), as one Single.
template <class... Ts>
    requires(sizeof...(Ts) >= 2)
Single<std::tuple<Ts...>> zip(const Single<Ts>&... singles)
{
    return Single<std::tuple<Ts...>>(detail::combineTuple<detail::ZipState>(std::make_tuple(singles.asObservable()...)));
}

// Every value of every source as it comes; completes when all have completed.
template <class T>
Observable<T> merge(std::vector<Observable<T>> sources)
{
    return Observable<T>(detail::makeSource<T>([sources = std::move(sources)](const ObserverPtr<T>& o) {
        if (sources.empty()) {
            o->onCompleted();
            return Disposable();
        }
        auto state = std::make_shared<detail::MergeState<T>>(o, sources.size());
        for (const auto& source : sources)
            state->subscribeInner(source, state);
        return Disposable(state->all);
    }));
}

template <class T, class... Rest>
Observable<T> merge(const Observable<T>& first, const Rest&... rest)
{
    return merge(std::vector<Observable<T>> { first, Observable<T>(rest)... });
}

} // namespace rx
