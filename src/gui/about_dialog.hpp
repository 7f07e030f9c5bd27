#pragma once

class QWidget;

namespace quendrix::gui {

// "About Quendrix (Photo and Video)": the product, its version and what it does.
void showAbout(QWidget* parent);
// "Help on Search Types ": what the Photo and the Video search do.
void showSearchTypeHelp(QWidget* parent);

}  // namespace quendrix::gui
