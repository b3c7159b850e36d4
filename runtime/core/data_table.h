// Inline data tables: constant lists of numbers and texts that a program
// reads item by item (RestoreData, then ReadData into numbers or text).
//
// Reading past the end, or with no table chosen, is fatal: status 20 and the
// fatal hand-over of status.h. Depends on str_value and status.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/str_value.h"

namespace qbx {

struct DataItem {
  constexpr DataItem(double value) : number(value) {}
  constexpr DataItem(int32_t value) : number(value) {}
  constexpr DataItem(const char* value) : text(value ? value : EmptyText), is_text(true) {}

  double number = 0.0;
  const char* text = nullptr;
  bool is_text = false;
};

struct DataTable {
  template <size_t N>
  constexpr DataTable(const DataItem (&list)[N]) : items(list), count(static_cast<int32_t>(N)) {}
  constexpr DataTable(const DataItem* list, int32_t size) : items(list), count(size) {}

  const DataItem* items;
  int32_t count;
  int32_t position = 0;
};

// Makes table the current one and rewinds it. The table must outlive its
// reading.
void RestoreData(DataTable& table);

// Reads the next item into target and advances. Numbers read into an int are
// truncated toward zero (and held within the int range); texts read into
// numbers as atof/atoi read them; numbers read into text get ten significant
// digits. With nothing left to read the target is left unchanged.
void ReadData(double& target);
void ReadData(int32_t& target);
void ReadData(StrValue& target);

}  // namespace qbx
