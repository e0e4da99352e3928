#pragma once

// A list in the list box's place and font, with the window's rows or, for a
// bare list's figures, Qt's default delegate; shown, as the list box is.

#include "ListRows.h"
#include "UFormMain.h"

#include <QListWidget>

// Returns the rows, or nullptr for a bare list.
inline ListRows* placeBesideListBox(QListWidget& list, TFormMain& form, bool bare) {
    const auto* listBox = form.findChild<QListWidget*>("ListBoxOut");
    list.setGeometry(listBox->geometry());
    list.setFont(listBox->font());
    ListRows* rows = bare ? nullptr : new ListRows(&list);
    if (rows != nullptr)
        list.setItemDelegate(rows);
    list.show();
    return rows;
}
