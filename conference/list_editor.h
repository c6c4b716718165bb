// The conference list editor: the table's slots 1-499 as a scrolling list, with delete, insert
// and an edit form for each conference; leaving the list hands over to the save.
//
// A slot without a number entry is empty: the list shows "* EMPTY *" for it (the table holds
// that mark in its nine other fields while the list stands), and a form opened on it starts
// with empty fields and checks each one on its first pass, whether it was changed or not, so
// that a new conference never keeps an empty level, type or echo flag. Moving records with
// Delete and Insert leaves their number entries alone; only a form that ends with the table
// changed gives its record the number of its slot.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conference/session.h"

namespace forumist {

// The main menu's first item. Returns when the sysop has left the list (through the save);
// the caller loads the control file again and shows the main screen.
void ConferenceListEditor(Session& session);

// The list line of a slot: its number right-aligned in three characters (a blank and the
// digits from 100 on), "... " and the description.
std::string ListLine(int slot, std::string_view description);

// What the list box's answer asks for, told by the line's own text: Enter gives the line as it
// is, Del and Ins the line with " /D" or " /I" behind it, so a description that itself ends in
// "/D" or "/I" is still a line to edit.
enum class ListKey { kEdit, kDelete, kInsert };
struct ListChoice {
  int slot = 0;  // 0 when the answer names no line of the list
  ListKey key = ListKey::kEdit;
};
ListChoice Chosen(const std::vector<std::string>& lines, std::string_view answer);

// The form of one slot; returns to the list.
void EditForm(Session& session, int slot);

}  // namespace forumist
