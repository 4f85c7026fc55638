#pragma once
// The registry accessor: one open key at a time under one root.
// Paths are absolute with a leading backslash ("\Software\Maker\Program");
// key names compare without regard to case.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/registry_root.h"

namespace platform {

class Registry {
public:
    explicit Registry(RootKey root);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Opens a key for reading; false when it does not exist.
    bool openKeyReadOnly(const std::string& path);
    // Opens a key for reading and writing, creating it when missing and
    // create is true; false when that is not possible.
    bool openKey(const std::string& path, bool create);
    // Whether the key exists and could be opened for reading and writing.
    bool keyHasFullAccess(const std::string& path) const;
    void closeKey();

    bool valueExists(const std::string& name) const;
    // A REG_DWORD value; any other type raises Error.
    std::int32_t readInteger(const std::string& name) const;
    // A plain or expandable string, unexpanded, cut at its first zero
    // character; an absent value gives the empty text; a value of another
    // type that is not empty raises Error.
    std::string readString(const std::string& name) const;
    // Write to the key opened with openKey; a failure raises Error (a
    // RegistryBusyError when another program holds the file's lock for more
    // than about two seconds).
    void writeInteger(const std::string& name, std::int32_t value);
    void writeString(const std::string& name, const std::string& value);
    // Names of the open key's subkeys, in the registry's order.
    std::vector<std::string> keyNames() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// While one lives, the accessors of this thread read each registry file as
// it was when the scope first read it, without looking at the file again:
// a walk over many keys (the catalogue build) costs no system calls per key.
// A write through an accessor ends the pinning, so it is read back.
class RegistrySnapshot {
public:
    RegistrySnapshot();
    ~RegistrySnapshot();
    RegistrySnapshot(const RegistrySnapshot&) = delete;
    RegistrySnapshot& operator=(const RegistrySnapshot&) = delete;
};

// While one lives, the writes of this thread's accessors (and the keys that
// openKey creates) are gathered instead of stored; commit() stores them all
// at once, in one replacement of each file, so that no reader or crash ever
// sees some of them without the others. A batch that ends without commit()
// stores nothing. Gathered writes are not read back before the commit.
// (Over the Windows registry, which stores each value as it is written, a
// batch changes nothing.)
class RegistryWriteBatch {
public:
    RegistryWriteBatch();
    ~RegistryWriteBatch();
    RegistryWriteBatch(const RegistryWriteBatch&) = delete;
    RegistryWriteBatch& operator=(const RegistryWriteBatch&) = delete;
    // Raises Error as the writes would; nothing is stored then.
    void commit();
};

class RegistryBusyError : public Error {
public:
    using Error::Error;
};

// The keys of the Windows installation's registry that the program reads,
// with their subkeys. Once set, a Wine installation's registry files keep
// only these (and the symbolic links that lead to them), so that a huge
// installation costs no more than the part the program uses; a key outside
// them is then not found there. Unset, every key is kept. The program's own
// settings files are always read whole.
void limitRegistryToSubtrees(RootKey root, std::vector<std::string> paths);

// Where the registry reports what it mended on its own, once each (a
// settings file that could not be read, moved aside so the program starts
// with default settings). Without a handler the reports go to standard
// error.
void setRegistryNoticeHandler(std::function<void(const std::string&)> handler);

} // namespace platform
