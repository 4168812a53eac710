#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

// A read-only list whose items are shared, immutable values. Many cards name the same categories
// and draw their guessing answers from one small pool of words; holding each item once keeps a long
// session small. Reads like a const std::vector<T>: indexing, iteration and front() give const T&.
template <typename T>
class SharedList {
public:
    using Item = std::shared_ptr<const T>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        explicit const_iterator(typename std::vector<Item>::const_iterator at)
            : m_at(at)
        {
        }

        reference operator*() const { return **m_at; }
        pointer operator->() const { return m_at->get(); }
        reference operator[](difference_type n) const { return *m_at[n]; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator& operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator& operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_at - b.m_at; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_at <=> b.m_at; }

    private:
        typename std::vector<Item>::const_iterator m_at;
    };

    SharedList() = default;
    // Takes each value into its own shared item.
    SharedList(std::vector<T> values) // NOLINT(google-explicit-constructor): reads as the vector it replaces
    {
        m_items.reserve(values.size());
        for (auto& value : values)
            m_items.push_back(std::make_shared<const T>(std::move(value)));
    }
    SharedList(std::initializer_list<T> values)
        : SharedList(std::vector<T>(values))
    {
    }
    // The items must not be null.
    explicit SharedList(std::vector<Item> items)
        : m_items(std::move(items))
    {
    }

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const T& operator[](std::size_t index) const { return *m_items[index]; }
    const T& front() const { return *m_items.front(); }
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

    const std::vector<Item>& items() const { return m_items; }
    // A copy of the values, for callers that keep or change them.
    std::vector<T> values() const
    {
        std::vector<T> result;
        result.reserve(m_items.size());
        for (const auto& item : m_items)
            result.push_back(*item);
        return result;
    }

private:
    std::vector<Item> m_items;
};
