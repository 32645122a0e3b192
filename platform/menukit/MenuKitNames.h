// The names and style classes of the menus the kit shows, for style sheets and for code that
// looks into a shown menu (the list of entries carries the menu-list class).
#pragma once

#include <string_view>

namespace menukit {

inline constexpr std::string_view kMenuClass = "menukit-menu";
inline constexpr std::string_view kMenuListClass = "menukit-menu__list";
inline constexpr std::string_view kItemClass = "menukit-menu__item";
inline constexpr std::string_view kItemCheckedClass = "menukit-menu__item--checked";
inline constexpr std::string_view kItemDisabledClass = "menukit-menu__item--disabled";
inline constexpr std::string_view kTickClass = "menukit-menu__tick";
inline constexpr std::string_view kItemTextClass = "menukit-menu__text";
inline constexpr std::string_view kSeparatorClass = "menukit-menu__separator";
// An entry's element is named by this prefix and the entry's name ("MenuItem:Rename").
inline constexpr std::string_view kItemNamePrefix = "MenuItem:";

}  // namespace menukit
