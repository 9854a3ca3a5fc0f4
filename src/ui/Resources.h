// Resource numbers of the pictures kept in the executable (remote.rc). Plain
// macros, since the resource compiler reads this file too.
#pragma once

// The program icon: a remote-control handset, 16, 20, 24, 32 and 48 pixels.
#define IDI_PROGRAM 1

// Button pictures: the normal image and the greyed one side by side, 16 x 16
// each, and the same picture drawn at 1.5x (24 x 24) and 2x (32 x 32) under
// the numbers the buttons look for (widgets::GlyphStep).
#define IDB_CHECK 101
#define IDB_CROSS 102
#define IDB_FLOPPY 103
#define IDB_ADDPROFILE 104
#define IDB_DELETEPROFILE 105
#define IDB_PENCIL 106
#define IDB_ABOUT 107
#define GLYPH_1_5X(id) ((id) + 1000)
#define GLYPH_2X(id) ((id) + 2000)
