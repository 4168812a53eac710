#pragma once

#include "persistence/repository/WordService.h"

#include <optional>
#include <string>
#include <vector>

// What the picture picker's presenter asks of its screen. Main thread.
class PicturePickerView {
public:
    virtual ~PicturePickerView() = default;
    virtual void showPictures(std::vector<AnyPicture> pictures, std::optional<std::string> poweredByText) = 0;
    virtual void showError(std::string message) = 0;
};
