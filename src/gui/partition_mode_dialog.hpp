#pragma once

#include <QDialog>

class QRadioButton;

namespace quendrix::gui {

// "Please select the Search Mode to find lost partitions.": Standard (checked) or Advanced,
// "Continue" or "Cancel".
class PartitionModeDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PartitionModeDialog(QWidget* parent = nullptr);
  bool advanced() const;

 private:
  QRadioButton* advanced_ = nullptr;
};

}  // namespace quendrix::gui
