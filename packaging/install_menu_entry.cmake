# Installs the menu entry (run by cmake --install, with the prefix given then). Where the prefix is /usr, whose bin
# folder is on every PATH, the entry names the program by its command; under any other prefix (~/.local among
# them) by its full path, as GNOME leaves out an entry whose command it cannot find on the PATH.
set(entry "${GPA_MENU_ENTRY}")
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(command "${GPA_COMMAND_FOLDER}/${GPA_COMMAND}")
    if(NOT IS_ABSOLUTE "${command}")
        set(command "${CMAKE_INSTALL_PREFIX}/${command}")
    endif()
    # Quoted as the entry format asks, for a path with blanks or quotes in it: a backslash, a double quote, a
    # backtick and a dollar sign each after a backslash, and each backslash then doubled again, as the format's
    # strings take it; a per cent sign doubled.
    string(REPLACE "\\" "\\\\\\\\" command "${command}")
    foreach(character IN ITEMS "\"" "`" "$")
        string(REPLACE "${character}" "\\\\${character}" command "${command}")
    endforeach()
    string(REPLACE "%" "%%" command "${command}")
    file(READ "${entry}" text)
    string(REPLACE "\nExec=${GPA_COMMAND}\n" "\nExec=\"${command}\"\n" text "${text}")
    set(entry "${GPA_MENU_ENTRY_WRITTEN}")
    file(WRITE "${entry}" "${text}")
endif()
file(INSTALL "${entry}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${GPA_MENU_ENTRY_FOLDER}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
