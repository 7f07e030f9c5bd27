#pragma once

#include <QDialog>

#include "search_mode.hpp"

namespace quendrix::gui {

// The window that reports the end of a search: its headline by the search mode and whether
// the search was stopped, then fixed advice.
class CompletionDialog : public QDialog {
  Q_OBJECT
 public:
  CompletionDialog(SearchMode mode, bool stopped, QWidget* parent = nullptr);
  static QString headline(SearchMode mode, bool stopped);
};

}  // namespace quendrix::gui
