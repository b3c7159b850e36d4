// Inline data tables (see data_table.h).
#include "core/data_table.h"

#include <cmath>
#include <limits>

#include "core/status.h"

namespace qbx {
namespace {

DataTable* g_current = nullptr;

// The item at the read position, advancing past it; null (after the fatal
// hand-over) when there is none.
const DataItem* NextItem() {
  DataTable* table = g_current;
  if (!table || table->position < 0 || table->position >= table->count || !table->items) {
    FatalEnd(kStatusOutOfData);
    return nullptr;
  }
  return &table->items[table->position++];
}

int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::trunc(std::fmin(std::fmax(value, kLow), kHigh)));
}

}  // namespace

void RestoreData(DataTable& table) {
  table.position = 0;
  g_current = &table;
}

void ReadData(double& target) {
  if (const DataItem* item = NextItem()) target = item->is_text ? TextToDouble(item->text) : item->number;
}

void ReadData(int32_t& target) {
  if (const DataItem* item = NextItem()) target = item->is_text ? TextToInt(item->text) : TruncateToInt(item->number);
}

void ReadData(StrValue& target) {
  if (const DataItem* item = NextItem()) target = item->is_text ? StrValue(item->text) : StrValue(item->number);
}

}  // namespace qbx
