// Keeps an index remembered into a sequence (-1 for none) on the same element while elements
// are inserted into or removed from the sequence.
#pragma once

namespace port::ui {

// After an element is inserted at `at`.
constexpr int IndexAfterInsert(int index, int at) { return index >= at ? index + 1 : index; }

// After the element at `at` is removed; -1 when it was the one remembered.
constexpr int IndexAfterRemove(int index, int at) {
  if (index == at) return -1;
  return index > at ? index - 1 : index;
}

}  // namespace port::ui
