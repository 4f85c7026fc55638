// Version resources through the Windows version API.
#include <windows.h>

#include "platform/system/version_info.h"
#include "platform/base/win32/wide.h"

namespace platform {

std::uint32_t versionInfoSize(const std::string& path)
{
    DWORD ignored = 0;
    return ::GetFileVersionInfoSizeW(win32::widen(path).c_str(), &ignored);
}

bool readVersionInfo(const std::string& path, std::vector<std::uint8_t>& block)
{
    const std::uint32_t size = versionInfoSize(path);
    // Zero means the size query failed, and block keeps its old content; if the read below fails
    // instead, block has already been overwritten.
    if (size == 0)
        return false;
    block.assign(size, 0);
    return ::GetFileVersionInfoW(win32::widen(path).c_str(), 0, size, block.data()) != FALSE;
}

bool queryFixedFileInfo(const std::vector<std::uint8_t>& block, FixedFileInfo& info)
{
    if (block.empty())
        return false;
    void* found = nullptr;
    UINT length = 0;
    // The pointer found points into block itself, so the fields are copied out rather than kept by
    // address.
    if (!::VerQueryValueW(block.data(), L"\\", &found, &length) || found == nullptr
        || length < sizeof(VS_FIXEDFILEINFO))
        return false;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(found);
    if (fixed->dwSignature != 0xFEEF04BD)
        return false;
    info.fileVersionMS = fixed->dwFileVersionMS;
    info.fileVersionLS = fixed->dwFileVersionLS;
    info.productVersionMS = fixed->dwProductVersionMS;
    info.productVersionLS = fixed->dwProductVersionLS;
    return true;
}

} // namespace platform
