#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::kit {

// Views kept for reuse by identifier, and the factories that make new ones. The owning list view
// sets up a view it got from here (identifier, back pointer) itself.
template <class V>
class ReusePool {
public:
    using Factory = std::function<std::unique_ptr<V>()>;

    void registerFactory(const std::string& reuseId, Factory factory) { m_factories[reuseId] = std::move(factory); }

    // A view kept for `reuseId`, or null when there is none.
    std::unique_ptr<V> takePooled(const std::string& reuseId)
    {
        auto it = m_pool.find(reuseId);
        if (it == m_pool.end() || it->second.empty())
            return nullptr;
        std::unique_ptr<V> v = std::move(it->second.back());
        it->second.pop_back();
        return v;
    }

    // A new view from the factory of `reuseId`; `kind` names the owner and what it makes in the error
    // ("TableView: no cell").
    std::unique_ptr<V> make(const std::string& reuseId, const char* kind) const
    {
        auto f = m_factories.find(reuseId);
        if (f == m_factories.end())
            throw std::logic_error(std::string(kind) + " registered for reuse identifier \"" + reuseId + "\"");
        return f->second();
    }

    // Takes `v` out of its superview and keeps it under its identifier. A view without a superview
    // is not owned by the list and stays where it is.
    void recycle(V* v)
    {
        auto owned = v->removeFromSuperview();
        if (!owned)
            return;
        owned.release();
        m_pool[v->reuseIdentifier()].push_back(std::unique_ptr<V>(v));
    }

private:
    std::map<std::string, Factory> m_factories;
    std::map<std::string, std::vector<std::unique_ptr<V>>> m_pool;
};

} // namespace platform::kit
