/* What the tests' HID minidriver and the tools that drive it share. */
#ifndef TELVOHID_H
#define TELVOHID_H

/* The control device, \\.\TelvoHidTest, that takes the reports to deliver. */
#define TELVOHID_CONTROL_NAME L"TelvoHidTest"

/* The hardware id of the root devices that the driver serves. */
#define TELVOHID_HARDWARE_ID L"root\\telvohid"

#define TELVOHID_MAX_DESCRIPTOR 1024
#define TELVOHID_MAX_REPORT 64

/* Input: a TELVOHID_SEND. The report goes to the device whose
 * "Device Parameters" key holds Slot = slot; it fails with
 * ERROR_FILE_NOT_FOUND when no device has that slot. */
#define IOCTL_TELVOHID_SEND CTL_CODE(FILE_DEVICE_UNKNOWN, 0x800, METHOD_BUFFERED, FILE_ANY_ACCESS)

typedef struct {
    unsigned long slot;
    unsigned long length;
    unsigned char bytes[TELVOHID_MAX_REPORT];
} TELVOHID_SEND;

#endif
