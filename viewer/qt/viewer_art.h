// The viewer's own artwork, drawn in code: the tree images (closed and
// open folder, document, text document; 16 by 16) and the program icon
// (32 by 32).
#pragma once

#include <QIcon>

// The icon of a resource id of viewer_ids.h (135, 136, 137, 132), or the
// program icon for any other id.
QIcon viewer_icon(int icon_id);
QIcon viewer_program_icon();
