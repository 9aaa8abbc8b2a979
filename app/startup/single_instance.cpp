/*
 * Holds the named mutex that limits the main menus to one running copy, in a function-local
 * pointer that releaseSingleInstance empties.
 */
#include "startup/single_instance.h"

#include <memory>

#include "host/named_mutex.h"

namespace {
std::unique_ptr<host::NamedMutex>& instanceMutex()
{
    static std::unique_ptr<host::NamedMutex> mutex;
    return mutex;
}
}  // namespace

bool takeSingleInstance()
{
    auto& mutex = instanceMutex();
    // A stored mutex answers true at once.
    if (mutex) {
        return true;
    }
    bool alreadyExists = false;
    mutex = host::NamedMutex::createExclusive("Corvane.exe", &alreadyExists);
    return mutex != nullptr && !alreadyExists;
}

void releaseSingleInstance()
{
    instanceMutex().reset();
}
