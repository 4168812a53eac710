/*
 * Keeps settings rows in a mutex-guarded map where each row holds a text or NULL. Tests seed rows,
 * let the code under test read and write them, and inspect them afterwards.
 */
#pragma once

#include "core/SettingsTable.h"
#include "platform/base/Text.h"

#include <map>
#include <mutex>

namespace coretest {

// The settings table in memory.
class FakeSettingsTable final : public SettingsTable {
public:
    void save(const std::string& name, const std::optional<std::string>& value) override
    {
        std::lock_guard lock(m_mutex);
        m_rows[name] = value;
    }
    // Outer nullopt means no row; a present row may still hold nullopt for NULL.
    std::optional<std::optional<std::string>> findValue(const std::string& name) override
    {
        std::lock_guard lock(m_mutex);
        auto it = m_rows.find(name);
        if (it == m_rows.end())
            return std::nullopt;
        return it->second;
    }
    // No row or a NULL row gives the default; otherwise the text's parseInteger result is returned
    // in place of the default.
    std::optional<std::int64_t> getInt64(const std::string& name, std::optional<std::int64_t> defaultValue) override
    {
        auto row = findValue(name);
        if (!row || !row->has_value())
            return defaultValue;
        return platform::text::parseInteger(**row);
    }

    // The row's text; nothing for no row or NULL.
    std::optional<std::string> value(const std::string& name)
    {
        auto row = findValue(name);
        // Collapses no row and NULL into one nullopt.
        return row ? *row : std::nullopt;
    }
    // True for a NULL row too.
    bool hasRow(const std::string& name) { return findValue(name).has_value(); }

private:
    std::mutex m_mutex;
    std::map<std::string, std::optional<std::string>> m_rows;
};

} // namespace coretest
