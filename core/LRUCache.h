#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/MemoryWarning.h"
#include "platform/base/NotificationCenter.h"

// A thread-safe least-recently-used cache with a total-cost limit and an entry-count limit. When
// either limit is exceeded the least recently used entries are dropped until both hold again (an
// entry whose cost alone exceeds the cost limit is dropped too). The cache empties itself when the
// memory-warning notification is posted on the centre it was given.
//
// Shared ownership (std::shared_ptr) lets the memory-warning observer hold the cache weakly.
// Any thread; entries are only touched under the lock.
template<class Key, class Value, class Hash = std::hash<Key>>
class LRUCache : public std::enable_shared_from_this<LRUCache<Key, Value, Hash>> {
public:
    static std::shared_ptr<LRUCache> create(int64_t totalCostLimit, int64_t countLimit, platform::NotificationCenter& notificationCenter)
    {
        std::shared_ptr<LRUCache> cache(new LRUCache(totalCostLimit, countLimit));
        std::weak_ptr<LRUCache> weak = cache;
        // The observer holds the cache weakly: it neither keeps it alive nor touches it once gone.
        cache->m_token = notificationCenter.observe(kDidReceiveMemoryWarningNotification, [weak](const platform::Notification&) {
            if (auto strong = weak.lock())
                strong->removeAll();
        });
        return cache;
    }

    // Ends the memory-warning observation (the token goes with the cache).
    ~LRUCache() = default;

    LRUCache(const LRUCache&) = delete;
    LRUCache& operator=(const LRUCache&) = delete;

    // Stores or replaces the entry as the most recent one, then trims. No value removes the key.
    void setValue(std::optional<Value> value, const Key& key, int64_t cost = 0)
    {
        if (!value) {
            removeValue(key);
            return;
        }
        std::lock_guard lock(m_mutex);
        auto it = m_values.find(key);
        Container* node;
        if (it != m_values.end()) {
            node = it->second.get();
            node->value = std::move(*value);
            m_totalCost -= node->cost;
            node->cost = cost;
            unlink(node);
        } else {
            auto owned = std::make_unique<Container>(Container { std::move(*value), cost, key, nullptr, nullptr });
            node = owned.get();
            m_values.emplace(key, std::move(owned));
        }
        append(node);
        m_totalCost += cost;
        trim();
    }

    // A hit makes the entry the most recent one.
    std::optional<Value> value(const Key& key)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_values.find(key);
        if (it == m_values.end())
            return std::nullopt;
        Container* node = it->second.get();
        unlink(node);
        append(node);
        return node->value;
    }

    std::optional<Value> removeValue(const Key& key)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_values.find(key);
        if (it == m_values.end())
            return std::nullopt;
        std::unique_ptr<Container> node = std::move(it->second);
        m_values.erase(it);
        unlink(node.get());
        m_totalCost -= node->cost;
        return std::move(node->value);
    }

    void removeAll()
    {
        std::lock_guard lock(m_mutex);
        std::unordered_map<Key, std::unique_ptr<Container>, Hash>().swap(m_values);
        m_head = nullptr;
        m_tail = nullptr;
        m_totalCost = 0;
    }

    int64_t count() const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int64_t>(m_values.size());
    }
    bool isEmpty() const { return count() == 0; }

    int64_t totalCost() const
    {
        std::lock_guard lock(m_mutex);
        return m_totalCost;
    }

    int64_t totalCostLimit() const
    {
        std::lock_guard lock(m_mutex);
        return m_totalCostLimit;
    }
    void setTotalCostLimit(int64_t limit)
    {
        std::lock_guard lock(m_mutex);
        m_totalCostLimit = limit;
        trim();
    }

    int64_t countLimit() const
    {
        std::lock_guard lock(m_mutex);
        return m_countLimit;
    }
    void setCountLimit(int64_t limit)
    {
        std::lock_guard lock(m_mutex);
        m_countLimit = limit;
        trim();
    }

private:
    struct Container {
        Value value;
        int64_t cost;
        const Key key;
        Container* prev; // less recently used
        Container* next; // more recently used
    };

    LRUCache(int64_t totalCostLimit, int64_t countLimit)
        : m_totalCostLimit(totalCostLimit)
        , m_countLimit(countLimit)
    {
    }

    void unlink(Container* node)
    {
        if (node == m_head)
            m_head = node->next;
        if (node == m_tail)
            m_tail = node->prev;
        if (node->next)
            node->next->prev = node->prev;
        if (node->prev)
            node->prev->next = node->next;
        node->next = nullptr;
        node->prev = nullptr;
    }

    void append(Container* node)
    {
        if (!m_head)
            m_head = node;
        node->prev = m_tail;
        if (m_tail)
            m_tail->next = node;
        m_tail = node;
    }

    // Drops the least recently used entries until both limits hold. Called with the lock held.
    void trim()
    {
        while (m_totalCost > m_totalCostLimit || static_cast<int64_t>(m_values.size()) > m_countLimit) {
            Container* oldest = m_head;
            if (!oldest)
                return;
            unlink(oldest);
            m_totalCost -= oldest->cost;
            const Key key = oldest->key; // the node goes with the erase
            m_values.erase(key);
        }
    }

    mutable std::mutex m_mutex;
    std::unordered_map<Key, std::unique_ptr<Container>, Hash> m_values;
    Container* m_head = nullptr;
    Container* m_tail = nullptr;
    platform::ObserverToken m_token;
    int64_t m_totalCost = 0;
    int64_t m_totalCostLimit;
    int64_t m_countLimit;
};
