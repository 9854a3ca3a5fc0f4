// Resource numbers of the pictures kept in the executable (remote.rc). Plain
// macros, since the resource compiler reads this file too.
#pragma once

// The program icon: a remote-control handset, 32 x 32 and 16 x 16.
#define IDI_PROGRAM 1

// Button pictures: 32 x 16, the normal image and the greyed one side by side.
#define IDB_CHECK 101
#define IDB_CROSS 102
#define IDB_FLOPPY 103
#define IDB_ADDPROFILE 104
#define IDB_DELETEPROFILE 105
#define IDB_PENCIL 106
#define IDB_ABOUT 107
