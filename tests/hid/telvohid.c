/* The tests' own HID minidriver: root-enumerated devices that Wine's hidclass
 * serves to programs as HID devices, so that tests can give a program a HID
 * remote under Wine. Never shipped.
 *
 * Each device reads its report descriptor, vendor and product from its
 * "Device Parameters" registry key (ReportDescriptor, VendorID, ProductID,
 * Slot), so tests change descriptors without a rebuild. Input reports come
 * from the tests through one control device, \\.\TelvoHidTest: the private
 * IOCTL_TELVOHID_SEND carries a slot number and the report's bytes, which
 * complete the device's next pending read (or wait in a small queue until
 * one comes). Pending reads are cancellable. */

#include <ntddk.h>
#include "telvohid.h"

/* What MinGW's ddk lacks (no hidport.h) or has wrong (hidclass.h's IOCTL
 * values): the minidriver side of hidclass, declared here. */
#define HID_MINI_CTL_CODE(id) CTL_CODE(FILE_DEVICE_KEYBOARD, (id), METHOD_NEITHER, FILE_ANY_ACCESS)
#define MINI_IOCTL_GET_DEVICE_DESCRIPTOR HID_MINI_CTL_CODE(0)
#define MINI_IOCTL_GET_REPORT_DESCRIPTOR HID_MINI_CTL_CODE(1)
#define MINI_IOCTL_READ_REPORT HID_MINI_CTL_CODE(2)
#define MINI_IOCTL_WRITE_REPORT HID_MINI_CTL_CODE(3)
#define MINI_IOCTL_GET_STRING HID_MINI_CTL_CODE(4)
#define MINI_IOCTL_ACTIVATE_DEVICE HID_MINI_CTL_CODE(7)
#define MINI_IOCTL_DEACTIVATE_DEVICE HID_MINI_CTL_CODE(8)
#define MINI_IOCTL_GET_DEVICE_ATTRIBUTES HID_MINI_CTL_CODE(9)

#define STRING_ID_MANUFACTURER 14
#define STRING_ID_PRODUCT 15
#define STRING_ID_SERIAL 16

typedef struct {
    ULONG Revision;
    PDRIVER_OBJECT DriverObject;
    PUNICODE_STRING RegistryPath;
    ULONG DeviceExtensionSize;
    BOOLEAN DevicesArePolled;
    UCHAR Reserved[3];
} MINIDRIVER_REGISTRATION;

typedef struct {
    PDEVICE_OBJECT PhysicalDeviceObject;
    PDEVICE_OBJECT NextDeviceObject;
    PVOID MiniDeviceExtension;
} CLASS_DEVICE_EXTENSION;

#include <pshpack1.h>
typedef struct {
    UCHAR bLength;
    UCHAR bDescriptorType;
    USHORT bcdHID;
    UCHAR bCountry;
    UCHAR bNumDescriptors;
    UCHAR bReportType;
    USHORT wReportLength;
} CLASS_HID_DESCRIPTOR;
#include <poppack.h>

typedef struct {
    ULONG Size;
    USHORT VendorID;
    USHORT ProductID;
    USHORT VersionNumber;
    USHORT Reserved[11];
} CLASS_DEVICE_ATTRIBUTES;

NTSTATUS WINAPI HidRegisterMinidriver(MINIDRIVER_REGISTRATION *registration);

/* Reports that came while no read was pending wait here, oldest first. */
#define QUEUED_REPORTS 32

typedef struct {
    ULONG length;
    UCHAR bytes[TELVOHID_MAX_REPORT];
} QUEUED_REPORT;

typedef struct DEVICE {
    LIST_ENTRY link;        /* in devices */
    PDEVICE_OBJECT fdo;
    ULONG slot;
    USHORT vendor, product;
    ULONG descriptor_length;
    UCHAR descriptor[TELVOHID_MAX_DESCRIPTOR];
    BOOLEAN removed;
    LIST_ENTRY reads;       /* pending IOCTL_HID_READ_REPORT irps */
    QUEUED_REPORT queue[QUEUED_REPORTS];
    ULONG queue_first, queue_count;
} DEVICE;

static KSPIN_LOCK lock;     /* guards devices and every DEVICE's reads and queue */
static LIST_ENTRY devices;
static PDEVICE_OBJECT control;
static PDRIVER_DISPATCH class_create, class_close, class_device_control;

static DEVICE *device_of(PDEVICE_OBJECT fdo)
{
    return ((CLASS_DEVICE_EXTENSION *)fdo->DeviceExtension)->MiniDeviceExtension;
}

static PDEVICE_OBJECT next_of(PDEVICE_OBJECT fdo)
{
    return ((CLASS_DEVICE_EXTENSION *)fdo->DeviceExtension)->NextDeviceObject;
}

static NTSTATUS complete(IRP *irp, NTSTATUS status, ULONG_PTR information)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

/* Reads one value of the device's "Device Parameters" key into buffer;
 * returns its length, or 0 when it is missing or does not fit. */
static ULONG read_value(HANDLE key, const WCHAR *name, void *buffer, ULONG size)
{
    UNICODE_STRING value_name;
    UCHAR info[sizeof(KEY_VALUE_PARTIAL_INFORMATION) + TELVOHID_MAX_DESCRIPTOR];
    KEY_VALUE_PARTIAL_INFORMATION *value = (KEY_VALUE_PARTIAL_INFORMATION *)info;
    ULONG got = 0;
    RtlInitUnicodeString(&value_name, name);
    if (ZwQueryValueKey(key, &value_name, KeyValuePartialInformation, info, sizeof(info), &got) != STATUS_SUCCESS)
        return 0;
    if (value->DataLength > size)
        return 0;
    RtlCopyMemory(buffer, value->Data, value->DataLength);
    return value->DataLength;
}

static NTSTATUS WINAPI add_device(PDRIVER_OBJECT driver, PDEVICE_OBJECT fdo)
{
    DEVICE *device = device_of(fdo);
    CLASS_DEVICE_EXTENSION *class_ext = fdo->DeviceExtension;
    HANDLE key;
    ULONG number = 0;
    KIRQL irql;
    NTSTATUS status;
    (void)driver;

    RtlZeroMemory(device, sizeof(*device));
    device->fdo = fdo;
    InitializeListHead(&device->reads);
    status = IoOpenDeviceRegistryKey(class_ext->PhysicalDeviceObject, PLUGPLAY_REGKEY_DEVICE, KEY_READ, &key);
    if (status != STATUS_SUCCESS)
        return status;
    device->descriptor_length = read_value(key, L"ReportDescriptor", device->descriptor, sizeof(device->descriptor));
    if (read_value(key, L"VendorID", &number, sizeof(number)) == sizeof(number))
        device->vendor = (USHORT)number;
    if (read_value(key, L"ProductID", &number, sizeof(number)) == sizeof(number))
        device->product = (USHORT)number;
    if (read_value(key, L"Slot", &number, sizeof(number)) == sizeof(number))
        device->slot = number;
    ZwClose(key);
    if (device->descriptor_length == 0)
        return STATUS_DEVICE_CONFIGURATION_ERROR;

    KeAcquireSpinLock(&lock, &irql);
    InsertTailList(&devices, &device->link);
    KeReleaseSpinLock(&lock, irql);
    return STATUS_SUCCESS;
}

/* Ends every pending read of a device that goes away. */
static void remove_device(DEVICE *device)
{
    LIST_ENTRY cancelled;
    KIRQL irql;
    InitializeListHead(&cancelled);
    KeAcquireSpinLock(&lock, &irql);
    if (!device->removed) {
        device->removed = TRUE;
        RemoveEntryList(&device->link);
    }
    while (!IsListEmpty(&device->reads)) {
        LIST_ENTRY *entry = RemoveHeadList(&device->reads);
        IRP *irp = CONTAINING_RECORD(entry, IRP, Tail.Overlay.ListEntry);
        if (IoSetCancelRoutine(irp, NULL) == NULL) {
            /* Its cancel routine runs now and completes it. */
            InitializeListHead(entry);
            continue;
        }
        InsertTailList(&cancelled, entry);
    }
    KeReleaseSpinLock(&lock, irql);
    while (!IsListEmpty(&cancelled)) {
        LIST_ENTRY *entry = RemoveHeadList(&cancelled);
        complete(CONTAINING_RECORD(entry, IRP, Tail.Overlay.ListEntry), STATUS_DELETE_PENDING, 0);
    }
}

static NTSTATUS WINAPI dispatch_pnp(PDEVICE_OBJECT fdo, IRP *irp)
{
    IO_STACK_LOCATION *stack = IoGetCurrentIrpStackLocation(irp);
    if (stack->MinorFunction == IRP_MN_REMOVE_DEVICE || stack->MinorFunction == IRP_MN_SURPRISE_REMOVAL)
        remove_device(device_of(fdo));
    if (stack->MinorFunction == IRP_MN_START_DEVICE || stack->MinorFunction == IRP_MN_REMOVE_DEVICE ||
        stack->MinorFunction == IRP_MN_SURPRISE_REMOVAL || stack->MinorFunction == IRP_MN_STOP_DEVICE ||
        stack->MinorFunction == IRP_MN_QUERY_REMOVE_DEVICE || stack->MinorFunction == IRP_MN_CANCEL_REMOVE_DEVICE)
        irp->IoStatus.Status = STATUS_SUCCESS;
    IoSkipCurrentIrpStackLocation(irp);
    return IoCallDriver(next_of(fdo), irp);
}

static NTSTATUS WINAPI dispatch_power(PDEVICE_OBJECT fdo, IRP *irp)
{
    PoStartNextPowerIrp(irp);
    IoSkipCurrentIrpStackLocation(irp);
    return PoCallDriver(next_of(fdo), irp);
}

static void WINAPI cancel_read(PDEVICE_OBJECT fdo, IRP *irp)
{
    KIRQL irql;
    (void)fdo;
    IoReleaseCancelSpinLock(irp->CancelIrql);
    KeAcquireSpinLock(&lock, &irql);
    RemoveEntryList(&irp->Tail.Overlay.ListEntry);
    KeReleaseSpinLock(&lock, irql);
    complete(irp, STATUS_CANCELLED, 0);
}

static ULONG copy_report(IRP *irp, const UCHAR *bytes, ULONG length)
{
    IO_STACK_LOCATION *stack = IoGetCurrentIrpStackLocation(irp);
    ULONG size = stack->Parameters.DeviceIoControl.OutputBufferLength;
    if (length > size)
        length = size;
    RtlCopyMemory(irp->UserBuffer, bytes, length);
    return length;
}

/* A read completes at once with a queued report, else waits for one. */
static NTSTATUS read_report(DEVICE *device, IRP *irp)
{
    QUEUED_REPORT report;
    KIRQL irql;
    KeAcquireSpinLock(&lock, &irql);
    if (device->removed) {
        KeReleaseSpinLock(&lock, irql);
        return complete(irp, STATUS_DELETE_PENDING, 0);
    }
    if (device->queue_count > 0) {
        report = device->queue[device->queue_first];
        device->queue_first = (device->queue_first + 1) % QUEUED_REPORTS;
        device->queue_count--;
        KeReleaseSpinLock(&lock, irql);
        return complete(irp, STATUS_SUCCESS, copy_report(irp, report.bytes, report.length));
    }
    IoSetCancelRoutine(irp, cancel_read);
    if (irp->Cancel && IoSetCancelRoutine(irp, NULL) != NULL) {
        KeReleaseSpinLock(&lock, irql);
        return complete(irp, STATUS_CANCELLED, 0);
    }
    IoMarkIrpPending(irp);
    InsertTailList(&device->reads, &irp->Tail.Overlay.ListEntry);
    KeReleaseSpinLock(&lock, irql);
    return STATUS_PENDING;
}

static NTSTATUS get_string(DEVICE *device, IRP *irp)
{
    IO_STACK_LOCATION *stack = IoGetCurrentIrpStackLocation(irp);
    ULONG id = (ULONG)(ULONG_PTR)stack->Parameters.DeviceIoControl.Type3InputBuffer & 0xffff;
    ULONG size = stack->Parameters.DeviceIoControl.OutputBufferLength;
    WCHAR text[32];
    const WCHAR *fixed = NULL;
    ULONG length, i;
    if (id == STRING_ID_MANUFACTURER)
        fixed = L"Telvo tests";
    else if (id == STRING_ID_PRODUCT)
        fixed = L"Test HID remote";
    else if (id == STRING_ID_SERIAL) {
        /* The slot as serial number: each device has its own. */
        ULONG n = device->slot, digits = 0;
        WCHAR reversed[12];
        do {
            reversed[digits++] = (WCHAR)(L'0' + n % 10);
            n /= 10;
        } while (n && digits < 11);
        for (i = 0; i < digits; ++i)
            text[i] = reversed[digits - 1 - i];
        text[digits] = 0;
        fixed = text;
    } else
        return complete(irp, STATUS_INVALID_PARAMETER, 0);
    for (length = 0; fixed[length]; ++length) {
    }
    length = (length + 1) * sizeof(WCHAR);
    if (size < length)
        return complete(irp, STATUS_BUFFER_TOO_SMALL, 0);
    RtlCopyMemory(irp->UserBuffer, fixed, length);
    return complete(irp, STATUS_SUCCESS, length);
}

static NTSTATUS WINAPI dispatch_internal(PDEVICE_OBJECT fdo, IRP *irp)
{
    IO_STACK_LOCATION *stack = IoGetCurrentIrpStackLocation(irp);
    DEVICE *device = device_of(fdo);
    ULONG size = stack->Parameters.DeviceIoControl.OutputBufferLength;
    switch (stack->Parameters.DeviceIoControl.IoControlCode) {
    case MINI_IOCTL_GET_DEVICE_DESCRIPTOR: {
        CLASS_HID_DESCRIPTOR descriptor = {sizeof(descriptor), 0x21, 0x0100, 0, 1, 0x22,
                                           (USHORT)device->descriptor_length};
        if (size < sizeof(descriptor))
            return complete(irp, STATUS_BUFFER_TOO_SMALL, 0);
        RtlCopyMemory(irp->UserBuffer, &descriptor, sizeof(descriptor));
        return complete(irp, STATUS_SUCCESS, sizeof(descriptor));
    }
    case MINI_IOCTL_GET_REPORT_DESCRIPTOR:
        if (size < device->descriptor_length)
            return complete(irp, STATUS_BUFFER_TOO_SMALL, 0);
        RtlCopyMemory(irp->UserBuffer, device->descriptor, device->descriptor_length);
        return complete(irp, STATUS_SUCCESS, device->descriptor_length);
    case MINI_IOCTL_GET_DEVICE_ATTRIBUTES: {
        CLASS_DEVICE_ATTRIBUTES attributes;
        if (size < sizeof(attributes))
            return complete(irp, STATUS_BUFFER_TOO_SMALL, 0);
        RtlZeroMemory(&attributes, sizeof(attributes));
        attributes.Size = sizeof(attributes);
        attributes.VendorID = device->vendor;
        attributes.ProductID = device->product;
        attributes.VersionNumber = 1;
        RtlCopyMemory(irp->UserBuffer, &attributes, sizeof(attributes));
        return complete(irp, STATUS_SUCCESS, sizeof(attributes));
    }
    case MINI_IOCTL_GET_STRING:
        return get_string(device, irp);
    case MINI_IOCTL_READ_REPORT:
        return read_report(device, irp);
    case MINI_IOCTL_ACTIVATE_DEVICE:
    case MINI_IOCTL_DEACTIVATE_DEVICE:
        return complete(irp, STATUS_SUCCESS, 0);
    default:
        return complete(irp, STATUS_NOT_SUPPORTED, 0);
    }
}

/* Delivers a report to the device of a slot: to its oldest pending read, or
 * into its queue (the oldest report dropped when it is full). */
static NTSTATUS send_report(const TELVOHID_SEND *send, ULONG length)
{
    LIST_ENTRY *entry;
    IRP *read = NULL;
    KIRQL irql;
    NTSTATUS status = STATUS_NO_SUCH_DEVICE;
    if (length < FIELD_OFFSET(TELVOHID_SEND, bytes) || send->length > TELVOHID_MAX_REPORT ||
        length < FIELD_OFFSET(TELVOHID_SEND, bytes) + send->length)
        return STATUS_INVALID_PARAMETER;
    KeAcquireSpinLock(&lock, &irql);
    for (entry = devices.Flink; entry != &devices; entry = entry->Flink) {
        DEVICE *device = CONTAINING_RECORD(entry, DEVICE, link);
        if (device->slot != send->slot)
            continue;
        status = STATUS_SUCCESS;
        while (!IsListEmpty(&device->reads)) {
            LIST_ENTRY *first = RemoveHeadList(&device->reads);
            IRP *irp = CONTAINING_RECORD(first, IRP, Tail.Overlay.ListEntry);
            if (IoSetCancelRoutine(irp, NULL) != NULL) {
                read = irp;
                break;
            }
            InitializeListHead(first); /* being cancelled */
        }
        if (!read) {
            ULONG at;
            if (device->queue_count == QUEUED_REPORTS) {
                device->queue_first = (device->queue_first + 1) % QUEUED_REPORTS;
                device->queue_count--;
            }
            at = (device->queue_first + device->queue_count) % QUEUED_REPORTS;
            device->queue[at].length = send->length;
            RtlCopyMemory(device->queue[at].bytes, send->bytes, send->length);
            device->queue_count++;
        }
        break;
    }
    KeReleaseSpinLock(&lock, irql);
    if (read)
        complete(read, STATUS_SUCCESS, copy_report(read, send->bytes, send->length));
    return status;
}

static NTSTATUS WINAPI dispatch_create(PDEVICE_OBJECT device, IRP *irp)
{
    if (device == control)
        return complete(irp, STATUS_SUCCESS, 0);
    return class_create(device, irp);
}

static NTSTATUS WINAPI dispatch_close(PDEVICE_OBJECT device, IRP *irp)
{
    if (device == control)
        return complete(irp, STATUS_SUCCESS, 0);
    return class_close(device, irp);
}

static NTSTATUS WINAPI dispatch_device_control(PDEVICE_OBJECT device, IRP *irp)
{
    IO_STACK_LOCATION *stack = IoGetCurrentIrpStackLocation(irp);
    if (device != control)
        return class_device_control(device, irp);
    if (stack->Parameters.DeviceIoControl.IoControlCode != IOCTL_TELVOHID_SEND)
        return complete(irp, STATUS_NOT_SUPPORTED, 0);
    return complete(irp,
                    send_report(irp->AssociatedIrp.SystemBuffer, stack->Parameters.DeviceIoControl.InputBufferLength),
                    0);
}

static void WINAPI driver_unload(PDRIVER_OBJECT driver)
{
    UNICODE_STRING link;
    (void)driver;
    RtlInitUnicodeString(&link, L"\\DosDevices\\" TELVOHID_CONTROL_NAME);
    IoDeleteSymbolicLink(&link);
    if (control)
        IoDeleteDevice(control);
}

NTSTATUS WINAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry_path)
{
    MINIDRIVER_REGISTRATION registration;
    UNICODE_STRING name, link;
    NTSTATUS status;

    KeInitializeSpinLock(&lock);
    InitializeListHead(&devices);

    driver->MajorFunction[IRP_MJ_PNP] = dispatch_pnp;
    driver->MajorFunction[IRP_MJ_POWER] = dispatch_power;
    driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = dispatch_internal;
    driver->DriverExtension->AddDevice = add_device;
    driver->DriverUnload = driver_unload;

    RtlZeroMemory(&registration, sizeof(registration));
    registration.Revision = 1;
    registration.DriverObject = driver;
    registration.RegistryPath = registry_path;
    registration.DeviceExtensionSize = sizeof(DEVICE);
    registration.DevicesArePolled = FALSE;
    status = HidRegisterMinidriver(&registration);
    if (status != STATUS_SUCCESS)
        return status;

    /* hidclass dispatches the rest; the control device's requests are ours. */
    class_create = driver->MajorFunction[IRP_MJ_CREATE];
    class_close = driver->MajorFunction[IRP_MJ_CLOSE];
    class_device_control = driver->MajorFunction[IRP_MJ_DEVICE_CONTROL];
    driver->MajorFunction[IRP_MJ_CREATE] = dispatch_create;
    driver->MajorFunction[IRP_MJ_CLOSE] = dispatch_close;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = dispatch_device_control;

    RtlInitUnicodeString(&name, L"\\Device\\" TELVOHID_CONTROL_NAME);
    RtlInitUnicodeString(&link, L"\\DosDevices\\" TELVOHID_CONTROL_NAME);
    status = IoCreateDevice(driver, 0, &name, FILE_DEVICE_UNKNOWN, 0, FALSE, &control);
    if (status != STATUS_SUCCESS)
        return status;
    status = IoCreateSymbolicLink(&link, &name);
    if (status != STATUS_SUCCESS)
        return status;
    control->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}
