// The front end's pictures, drawn in code at their specified sizes: the
// background picture (640 x 340 large, 370 x 200 small) and the tool-bar
// button strips (216 x 36 and 144 x 24: six pictures side by side for Run,
// Open, Save As, Sort, Merge and Copy) and the program icon.
#pragma once

#include <QIcon>
#include <QPixmap>

QPixmap draw_background(int width, int height);
QPixmap draw_button_strip(int button_size, int count);
QIcon program_icon();
