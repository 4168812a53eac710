#pragma once

#include "platform/kit/Image.h"

// Fits an image into 640 x 480 points (scale factor 1); an image that fits already is returned as
// it is. Shared by the picture downloads and the package import. Any thread.
platform::kit::Image downscaleImage(const platform::kit::Image& image);
