#pragma once

#include <cstdint>

#include <QWidget>

namespace quendrix::gui {

// A slider with two edges over a 64-bit sector range; dragging an edge moves start or end.
class RangeSlider : public QWidget {
  Q_OBJECT
 public:
  explicit RangeSlider(QWidget* parent = nullptr);

  void setBounds(std::uint64_t minimum, std::uint64_t maximum);
  void setEdges(std::uint64_t start, std::uint64_t end);
  std::uint64_t start() const { return start_; }
  std::uint64_t end() const { return end_; }
  QSize sizeHint() const override { return {300, 28}; }

 signals:
  void edgesMoved(quint64 start, quint64 end);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  int xOf(std::uint64_t value) const;
  std::uint64_t valueAt(int x) const;

  std::uint64_t min_ = 0, max_ = 0, start_ = 0, end_ = 0;
  int dragging_ = -1;  // 0 start edge, 1 end edge
};

}  // namespace quendrix::gui
