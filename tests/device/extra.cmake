# Extra targets of the device tests.

# The fuzz test of the packet reader again, built from the link and simulator sources directly
# with AddressSanitizer and UndefinedBehaviorSanitizer, so an access outside the reply buffer
# fails the test.
set(vx_device_sanitized_sources
    ${CMAKE_SOURCE_DIR}/src/device/packets.cpp
    ${CMAKE_SOURCE_DIR}/src/device/serial_link.cpp
    ${CMAKE_SOURCE_DIR}/src/device/qserialport_link.cpp)
file(GLOB vx_device_sim_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/device/sim/*.cpp)
add_executable(device_tst_serial_fuzz_sanitized ${dir}/tst_serial_fuzz.cpp ${dir}/tst_serial_script.h
               ${vx_device_sanitized_sources} ${vx_device_sim_sources})
target_include_directories(device_tst_serial_fuzz_sanitized PRIVATE ${CMAKE_SOURCE_DIR}/src ${dir})
target_compile_options(device_tst_serial_fuzz_sanitized PRIVATE
                       -fsanitize=address,undefined -fno-omit-frame-pointer
                       -fno-sanitize-recover=undefined -D_GLIBCXX_ASSERTIONS)
target_link_options(device_tst_serial_fuzz_sanitized PRIVATE -fsanitize=address,undefined)
target_link_libraries(device_tst_serial_fuzz_sanitized PRIVATE Qt6::Core Qt6::SerialPort Qt6::Test)
add_test(NAME device_tst_serial_fuzz_sanitized COMMAND device_tst_serial_fuzz_sanitized)
set_tests_properties(device_tst_serial_fuzz_sanitized PROPERTIES
                     ENVIRONMENT "${VX_TEST_ENV};ASAN_OPTIONS=detect_leaks=0" TIMEOUT 300)

# The end-to-end test runs the built ventrix-sim and ventrix-cli.
if(TARGET device_tst_sim_tool AND TARGET ventrix-sim AND TARGET ventrix-cli)
  target_compile_definitions(device_tst_sim_tool PRIVATE
                             VENTRIX_SIM_PATH="$<TARGET_FILE:ventrix-sim>"
                             VENTRIX_CLI_PATH="$<TARGET_FILE:ventrix-cli>")
  add_dependencies(device_tst_sim_tool ventrix-sim ventrix-cli)
endif()

# Tests that serve the devices on pseudo-terminals with the built ventrix-sim.
foreach(t device_tst_port_test device_tst_frm_dispositivo)
  if(TARGET ${t} AND TARGET ventrix-sim)
    target_compile_definitions(${t} PRIVATE VENTRIX_SIM_PATH="$<TARGET_FILE:ventrix-sim>")
    add_dependencies(${t} ventrix-sim)
  endif()
endforeach()

# The Bluetooth tests run against a simulated BlueZ (bluez_simulada.py, python-dbusmock on a
# private D-Bus bus); the command-line test runs the built ventrix-cli.
foreach(t device_tst_ble_cli device_tst_ble_cinta device_tst_frm_cinta_bluetooth)
  if(TARGET ${t})
    target_compile_definitions(${t} PRIVATE
                               VENTRIX_BLUEZ_SIMULADA="${CMAKE_SOURCE_DIR}/tests/device/bluez_simulada.py")
  endif()
endforeach()
if(TARGET device_tst_ble_cli AND TARGET ventrix-cli)
  target_compile_definitions(device_tst_ble_cli PRIVATE VENTRIX_CLI_PATH="$<TARGET_FILE:ventrix-cli>")
  add_dependencies(device_tst_ble_cli ventrix-cli)
endif()
