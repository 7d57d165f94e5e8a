# Tests of the Windows layer, run under Wine through the crosscompiling emulator.
add_executable(win_tests
  win/registry_store_tests.cpp
  win/text_tests.cpp
  win/edit_command_tests.cpp
  win/error_report_tests.cpp
  win/sound_player_tests.cpp
  win/context_menu_tests.cpp
  win/data_files_tests.cpp
  win/command_line_tests.cpp
  win/dropped_files_tests.cpp
)
target_link_libraries(win_tests PRIVATE zapotine_ui test_main)
add_test(NAME win_tests COMMAND win_tests)
