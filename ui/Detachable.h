#pragma once

// Something that works for a view and can be told to stop (a presenter, a screen hosting a child).
class Detachable {
public:
    virtual ~Detachable() = default;
    virtual void detach() = 0;
};
