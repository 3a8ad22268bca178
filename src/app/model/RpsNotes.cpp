/*
 * Holds the one registered note manager as a plain pointer, null at first; registering swaps it
 * without deleting anything.
 */
#include "app/model/RpsNotes.h"

#include <utility>

namespace ovd {

namespace {

IRpsNoteManager*& Manager()
{
    static IRpsNoteManager* manager = nullptr;
    return manager;
}

}  // namespace

IRpsNoteManager* SetRpsNoteManager(IRpsNoteManager* manager)
{
    return std::exchange(Manager(), manager);
}

IRpsNoteManager* GetRpsNoteManager()
{
    return Manager();
}

}  // namespace ovd
