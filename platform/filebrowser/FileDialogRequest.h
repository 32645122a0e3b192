// What an open-file dialog is asked to show: its title, the folder it starts in, the file-type
// filters and whether several files may be chosen. Pure data.
#pragma once

#include <string>
#include <vector>

namespace filebrowser {

// One entry of the dialog's file-type list: a caption and the extensions it shows (without
// the dot, e.g. "glb"; "*" for every file).
struct FileFilter {
  std::string Name;
  std::vector<std::string> Extensions;
  bool operator==(const FileFilter&) const = default;
};

struct FileDialogRequest {
  std::string Title;
  std::string StartFolder;
  std::vector<FileFilter> Filters;
  bool Multiselect = false;
  bool operator==(const FileDialogRequest&) const = default;
};

}  // namespace filebrowser
