/*
 * Answers GetDevice for objects made by a device proxy: it looks the device up by its index in the
 * handle table and adds a reference, or answers null.
 */
#include "Rendering/ProxyObjects/ChildDevice.h"

#include "Common/Utility/LoggerHolder.h"
#include "Rendering/ProxyObjects/CloudClientHandleTable.h"

namespace tevra {

namespace {

LoggerHolder childDeviceLogger(L"Ostwin.Rendering.ProxyObjects.DeviceChild");

}  // namespace

ID3D11Device* AnswerChildDevice(uint32_t deviceIndex, const wchar_t* className, std::atomic<bool>& logged)
{
    CloudClientHandleTable* table = CloudClientHandleTable::Existing();
    auto* device = static_cast<ID3D11Device*>(table ? table->ReferenceLiveDevice(deviceIndex) : nullptr);
    // The exchange lets one thread log for each flag, even when several ask at once.
    if (!logged.exchange(true, std::memory_order_relaxed)) {
        TEVRA_LOG_WARN(childDeviceLogger, L"%s::GetDevice answers the device proxy that made the object%s.", className,
                       device ? L"" : L" (none: it has been released)");
    }
    return device;
}

}  // namespace tevra
