/*
 * Builds the Swedish texts that name registry keys and values, and throws the errors about them.
 * The texts nest: a root's name goes into the key's text, and that into the value's text. The fail
 * functions take a finished value text, put the complaint after it and throw Error, so control
 * does not come back to their caller.
 */
#include "platform/base/registry_texts.h"

#include <cstdio>

#include "platform/base/error.h"

namespace platform {

std::string rootKeyName(RootKey root)
{
    return root == RootKey::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::string registryKeyText(RootKey root, const std::string& path)
{
    // The root alone gets no backslash after it; with the path "Software" the text is
    // "HKEY_CURRENT_USER\Software".
    return path.empty() ? rootKeyName(root) : rootKeyName(root) + "\\" + path;
}

std::string registryValueText(RootKey root, const std::string& path, const std::string& name)
{
    return "Värdet \"" + name + "\" i registernyckeln \"" + registryKeyText(root, path) + "\"";
}

std::string registryTypeName(std::uint32_t type)
{
    // The index is the type's number in Windows, so the order must stay: 4 gives REG_DWORD and 11
    // REG_QWORD, while 12 is past the end and becomes "typ 0xc" below.
    static const char* const names[] = {
        "REG_NONE", "REG_SZ", "REG_EXPAND_SZ", "REG_BINARY", "REG_DWORD", "REG_DWORD_BIG_ENDIAN",
        "REG_LINK", "REG_MULTI_SZ", "REG_RESOURCE_LIST", "REG_FULL_RESOURCE_DESCRIPTOR",
        "REG_RESOURCE_REQUIREMENTS_LIST", "REG_QWORD",
    };
    if (type < sizeof names / sizeof names[0])
        return names[type];
    char buf[32];
    std::snprintf(buf, sizeof buf, "typ 0x%lx", static_cast<unsigned long>(type));
    return buf;
}

void failValueMissing(const std::string& valueText)
{
    throw Error(valueText + " finns inte");
}

void failNotInteger(const std::string& valueText, std::uint32_t type)
{
    throw Error(valueText + " är av typen " + registryTypeName(type) + ", inte ett heltal (REG_DWORD)");
}

void failIntegerSize(const std::string& valueText, std::size_t size)
{
    throw Error(valueText + " har " + std::to_string(size) + " byte, ett heltal (REG_DWORD) har 4");
}

void failNotString(const std::string& valueText, std::uint32_t type)
{
    throw Error(valueText + " är av typen " + registryTypeName(type) +
                ", inte en sträng (REG_SZ eller REG_EXPAND_SZ)");
}

void failKeyNotWritable(const std::string& valueText)
{
    throw Error(valueText + " kan inte skrivas: nyckeln är inte öppnad för skrivning");
}

} // namespace platform
