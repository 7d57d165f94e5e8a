# Tests of the Windows layer, run under Wine through the crosscompiling emulator.
add_executable(win_tests
  win/registry_store_tests.cpp
  win/text_tests.cpp
  win/text_drawing_tests.cpp
  win/edit_command_tests.cpp
  win/error_report_tests.cpp
  win/sound_player_tests.cpp
  win/worker_tests.cpp
  win/context_menu_tests.cpp
  win/dpi_tests.cpp
  win/system_library_tests.cpp
  win/data_files_tests.cpp
  win/file_system_tests.cpp
  win/system_message_tests.cpp
  win/command_line_tests.cpp
  win/dropped_files_tests.cpp
  win/clock_tests.cpp
  win/palette_tests.cpp
  win/icon_tests.cpp
  # The library's checks throw as in the program.
  ${PROJECT_SOURCE_DIR}/ui/library_throws.cpp
)
# shell32: the system's own command-line splitter, to compare with.
target_link_libraries(win_tests PRIVATE zapotine_ui test_main shell32)
# The program's own sounds, read through Wine's Z: drive.
target_compile_definitions(win_tests PRIVATE ZAPOTINE_RESOURCES="${PROJECT_SOURCE_DIR}/resources")
# The program itself, whose resources (its icon) are loaded from the file.
target_compile_definitions(win_tests PRIVATE ZAPOTINE_PROGRAM=L"$<TARGET_FILE:zapotine>")
add_dependencies(win_tests zapotine)
add_test(NAME win_tests COMMAND win_tests)

# The clock again where local time is 14 hours ahead of UTC (this machine runs on UTC): a local
# time taken for UTC cannot pass there.
add_test(NAME win_tests_far_time_zone COMMAND win_tests "-tc=*UTC time of day*")
set_tests_properties(win_tests_far_time_zone PROPERTIES
                     ENVIRONMENT "TZ=Pacific/Kiritimati;ZAPOTINE_TIME_ZONE_BIAS=-840")

# "Vu !" through a symbolic link and a hard link that the shell makes and checks afterwards.
add_test(NAME win_links
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win/links-test.sh
                 ${PROJECT_SOURCE_DIR}/cmake/wine-emulator.sh $<TARGET_FILE:win_tests>
                 ${CMAKE_CURRENT_BINARY_DIR}/links-test)
