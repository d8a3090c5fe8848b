# A room is one folder of the source tree and one static library. Its headers are reached as
# "<room>/<file>.h" through an include root in the build tree that holds that room alone, and a
# room sees exactly the rooms it names: its own root and the roots of the rooms named BELOW,
# not the rooms below those. A room whose code, or a header it includes, reaches a header of a
# room it does not name fails to compile. The libraries still link through: a room names only
# what its code sees, and its program links everything beneath.
#
# Each room is also linked whole into a program of its own beside only what it declares, so
# that a room using a library it does not name (Qt Widgets in serial/, Qt in modbus/) fails to
# link even where every program that uses the room happens to link that library too.
#
#   pmtest_room(NAME [MOC] [BELOW rooms...] [LIBRARIES libraries...] SOURCES files...)
# MOC: the room holds QObjects or forms, and moc and uic run on it.
function(pmtest_room name)
    cmake_parse_arguments(PARSE_ARGV 1 ROOM "MOC" "" "BELOW;LIBRARIES;SOURCES")
    set(root ${CMAKE_BINARY_DIR}/rooms/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
    set(below)
    foreach(room IN LISTS ROOM_BELOW)
        list(APPEND below "$<LINK_ONLY:${room}>")
    endforeach()
    if(NOT ROOM_SOURCES)  # headers only
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${root})
        target_link_libraries(${name} INTERFACE ${below} ${ROOM_LIBRARIES})
        return()
    endif()
    add_library(${name} STATIC ${ROOM_SOURCES})
    target_include_directories(${name} PUBLIC ${root})
    # The rooms below are seen by this room's own code only; their roots do not pass upward.
    target_link_libraries(${name} PRIVATE ${ROOM_BELOW} PUBLIC ${ROOM_LIBRARIES})
    set(check_main ${CMAKE_BINARY_DIR}/rooms/link_check_main.cpp)
    if(NOT EXISTS ${check_main})
        file(WRITE ${check_main} "int main() { return 0; }\n")
    endif()
    add_executable(${name}_link_check ${check_main})
    target_link_libraries(${name}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
    set_target_properties(${name}_link_check PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/rooms)
    # moc and uic run only on the rooms that say they hold QObjects: the others need no Qt to
    # build, and the check's one line of main() needs neither.
    set_target_properties(${name} PROPERTIES AUTOMOC ${ROOM_MOC} AUTOUIC ${ROOM_MOC})
    set_target_properties(${name}_link_check PROPERTIES AUTOMOC OFF AUTOUIC OFF)
endfunction()

# A library carved out of a room, seeing only the named files of it: an include root in the
# build tree that holds links to those files alone, at their paths below the room.
#   pmtest_room_part(TARGET ROOM files...)
function(pmtest_room_part target room)
    set(root ${CMAKE_BINARY_DIR}/rooms/${target})
    foreach(file IN LISTS ARGN)
        get_filename_component(folder ${root}/${room}/${file} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${root}/${room}/${file} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
endfunction()
