#pragma once
// The user files root: one folder for every player of every game, "<Cloud.Ostwin.AppDataPath>UserFiles\<user>\<game>\".
// The application data path is used as configured, so it ends in '\' itself. The root and its "Temp" and "Cloud"
// folders are made by whoever prepares the player's tree, never here.

#include <string>

namespace tevra {

// True, with root filled (UTF-8), when the application data path, Cloud.Session.UserId and Cloud.Session.GameId are
// all set and both ids are usable; false leaves root untouched.
bool UserFilesRoot(std::string& root);

// An id that names a folder below the tree: not empty, and no "..", between '\' or '/', that would lead out of it
// into another player's files.
bool IsUsableFolderId(const std::string& id);

}  // namespace tevra
