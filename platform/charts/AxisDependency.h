#pragma once

namespace platform::charts {

// Which value axis a data set is measured against.
enum class AxisDependency { Left, Right };

} // namespace platform::charts
