/*
 * Defines the eight ways a card can leave the stack and the four drag speeds, with conversions to
 * and from their raw values: a text name for each direction and a duration in seconds for each
 * speed. Directions also map to a vector in the card's normalised space and to an angle. The name
 * table and the all-cases array follow the enum's declaration order, which rawValue relies on by
 * indexing with the enum's integer value.
 */
#pragma once

#include "platform/kit/Geometry.h"

#include <array>
#include <numbers>
#include <optional>
#include <string_view>

// The eight ways a card can leave the stack, with their text raw values.
enum class SwipeResultDirection { left, right, up, down, topLeft, topRight, bottomLeft, bottomRight };

inline constexpr std::array<SwipeResultDirection, 8> kSwipeResultDirectionAllCases = { SwipeResultDirection::left,
    SwipeResultDirection::right, SwipeResultDirection::up, SwipeResultDirection::down, SwipeResultDirection::topLeft,
    SwipeResultDirection::topRight, SwipeResultDirection::bottomLeft, SwipeResultDirection::bottomRight };

constexpr std::string_view rawValue(SwipeResultDirection direction)
{
    constexpr std::array<std::string_view, 8> kNames { "left", "right", "up", "down", "topLeft", "topRight", "bottomLeft",
        "bottomRight" };
    // This indexes by the enum's underlying value, so kNames must keep the enum's order.
    return kNames[static_cast<size_t>(direction)];
}

// This is a linear search by exact match; unknown or differently cased text gives nullopt.
constexpr std::optional<SwipeResultDirection> swipeResultDirectionFromRawValue(std::string_view text)
{
    for (auto direction : kSwipeResultDirectionAllCases)
        if (rawValue(direction) == text)
            return direction;
    return std::nullopt;
}

// The direction in the card's normalised space: x to the right, y downwards, the card spanning -1…1.
constexpr platform::kit::Point vector(SwipeResultDirection direction)
{
    // Diagonals are (±1, ±1) and are not scaled to unit length.
    switch (direction) {
    case SwipeResultDirection::left:
        return { -1, 0 };
    case SwipeResultDirection::right:
        return { 1, 0 };
    case SwipeResultDirection::up:
        return { 0, -1 };
    case SwipeResultDirection::down:
        return { 0, 1 };
    case SwipeResultDirection::topLeft:
        return { -1, -1 };
    case SwipeResultDirection::topRight:
        return { 1, -1 };
    case SwipeResultDirection::bottomLeft:
        return { -1, 1 };
    case SwipeResultDirection::bottomRight:
        return { 1, 1 };
    }
    // This is reached only by a value outside the enum, which gives the zero point.
    return {};
}

// atan2(-y, -x) of the vector.
constexpr double swipeAngle(SwipeResultDirection direction)
{
    // Each value matches atan2 of the negated vector; e.g. up (0, -1) → atan2(1, 0) = π/2, and
    // topLeft (-1, -1) → atan2(1, 1) = π/4.
    constexpr double pi = std::numbers::pi;
    switch (direction) {
    case SwipeResultDirection::left:
        return 0;
    case SwipeResultDirection::right:
        return pi;
    case SwipeResultDirection::up:
        return pi / 2;
    case SwipeResultDirection::down:
        return -pi / 2;
    case SwipeResultDirection::topLeft:
        return pi / 4;
    case SwipeResultDirection::topRight:
        return 3 * pi / 4;
    case SwipeResultDirection::bottomLeft:
        return -pi / 4;
    case SwipeResultDirection::bottomRight:
        return -3 * pi / 4;
    }
    return 0;
}

// How long the card's swipe animations last, in seconds (the raw value).
enum class DragSpeed { slow, moderate, normal, fast };

constexpr double rawValue(DragSpeed speed)
{
    switch (speed) {
    case DragSpeed::slow:
        return 2.0;
    case DragSpeed::moderate:
        return 1.5;
    case DragSpeed::normal:
        return 0.8;
    case DragSpeed::fast:
        return 0.4;
    }
    // A value outside the enum gets the normal duration of 0.8 s.
    return 0.8;
}

constexpr std::optional<DragSpeed> dragSpeedFromRawValue(double value)
{
    // The comparison is exact, so only 2.0, 1.5, 0.8 and 0.4 match; e.g. 0.5 gives nullopt.
    for (auto speed : { DragSpeed::slow, DragSpeed::moderate, DragSpeed::normal, DragSpeed::fast })
        if (rawValue(speed) == value)
            return speed;
    return std::nullopt;
}
