#pragma once

#include <QString>
#include <array>
#include <span>

namespace orgvizor {

// The vehicle categories of the fleet record, as the service names them, in table order:
// cars, lorries, light commercial, buses, special machinery.
inline constexpr std::array<const char*, 5> kFleetCategories = {
    "Легковые", "Грузовые", "Коммерческие", "Автобусы", "Спецтехника"};
inline constexpr size_t kFleetCategoryCount = kFleetCategories.size();

// The fleet's counts by category.
using FleetCounts = std::array<QString, kFleetCategoryCount>;
using FleetCountsView = std::span<QString, kFleetCategoryCount>;

}  // namespace orgvizor
