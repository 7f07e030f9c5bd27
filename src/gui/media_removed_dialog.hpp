#pragma once

#include <QDialog>

#include "storage/media_removed.hpp"

class QCheckBox;

namespace quendrix::gui {

// Asked when the source stops answering during a search: cancel, or retry (and keep retrying
// without asking when the box is ticked). Closing it chooses nothing.
class MediaRemovedDialog : public QDialog {
  Q_OBJECT
 public:
  explicit MediaRemovedDialog(QWidget* parent = nullptr);
  storage::MediaRemovedChoice choice() const { return choice_; }

 private:
  QCheckBox* always_ = nullptr;
  storage::MediaRemovedChoice choice_ = storage::MediaRemovedChoice::Dismissed;
};

}  // namespace quendrix::gui
