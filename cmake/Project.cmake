# Settings that every target of the project shares.

# Windows 10 interfaces, wide-character Windows headers, no min/max macros.
set(quorvel_definitions _WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

# A room of the source tree: a static library (or a DLL) with the project's warnings and include root.
function(quorvel_settings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
    target_compile_definitions(${target} PRIVATE ${quorvel_definitions})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

function(quorvel_library target)
    add_library(${target} STATIC ${ARGN})
    quorvel_settings(${target})
endfunction()

# A test program: GoogleTest cases listed at test time under Wine, each with its label and time-out. SERIAL tests
# run alone, for those that count what every process of the Wine prefix shares (named objects, processors); tests
# with the same LOCK never run at the same time (windows they look for by caption, say).
include(GoogleTest)
function(quorvel_test target)
    cmake_parse_arguments(arg "SERIAL" "LABEL;TIMEOUT;LOCK" "SOURCES;LIBRARIES" ${ARGN})
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 60)
    endif()
    set(serial "")
    if(arg_SERIAL)
        set(serial RUN_SERIAL TRUE)
    endif()
    if(arg_LOCK)
        list(APPEND serial RESOURCE_LOCK ${arg_LOCK})
    endif()
    add_executable(${target} ${arg_SOURCES})
    quorvel_settings(${target})
    target_link_libraries(${target} PRIVATE TestSupport ${arg_LIBRARIES} gmock TestMain)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS ${arg_LABEL} TIMEOUT ${arg_TIMEOUT} ${serial}
                         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# A benchmark program: it registers NAME/ours and NAME/reference for the rows of benchmarks/targets.tsv it serves.
function(quorvel_benchmark target)
    cmake_parse_arguments(arg "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${target} ${arg_SOURCES})
    quorvel_settings(${target})
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} benchmark::benchmark_main)
endfunction()
