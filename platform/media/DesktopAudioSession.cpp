/*
 * Implements AudioSession for the desktop on top of an AudioOutput and provides the process-wide
 * session lookup. setCategory only records its arguments, and activating forces the output's sink
 * to be chosen. Neither reports a failure. audioSession returns an installed session when there is
 * one, and otherwise a desktop session on the shared output.
 */
#include "platform/media/DesktopAudioSession.h"

#include "platform/media/AudioOutput.h"

#include <atomic>

namespace platform::media {

DesktopAudioSession::DesktopAudioSession(AudioOutput& output)
    : m_output(output)
{
}

std::optional<std::string> DesktopAudioSession::setCategory(AudioSessionCategory category, AudioSessionMode, AudioSessionOptions options)
{
    m_category = category;
    m_options = options;
    return std::nullopt;
}

std::optional<std::string> DesktopAudioSession::setActive(bool active)
{
    if (active)
        m_output.sinkName(); // chooses the output now rather than at the first sound
    m_isActive = active;
    return std::nullopt;
}

double DesktopAudioSession::outputVolume()
{
    return m_output.volume();
}

namespace {
// Atomic, so a session installed on one thread is seen fully built by another.
std::atomic<AudioSession*> g_session { nullptr };
}

AudioSession& audioSession()
{
    if (auto* session = g_session.load(std::memory_order_acquire))
        return *session;
    // Created on first use and never deleted.
    static DesktopAudioSession* desktop = new DesktopAudioSession(AudioOutput::shared());
    return *desktop;
}

void setAudioSession(AudioSession* session)
{
    g_session.store(session, std::memory_order_release);
}

} // namespace platform::media
