# Third-party libraries, built statically from the pinned source tarballs listed in dependencies.tsv. ./dev downloads
# them into QUORVEL_DOWNLOADS; without it CMake fetches them from QUORVEL_MIRROR, a Debian archive.
include(FetchContent)
include(ExternalProject)

set(QUORVEL_DOWNLOADS "$ENV{QUORVEL_DOWNLOADS}" CACHE PATH "Folder holding the dependencies' source tarballs")
set(QUORVEL_MIRROR "$ENV{QUORVEL_MIRROR}" CACHE STRING "Debian archive to fetch missing tarballs from")

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/dependencies.tsv dependency_rows REGEX "^[^#]")
foreach(row IN LISTS dependency_rows)
    string(REPLACE "\t" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 2 directory)
    list(GET fields 3 file)
    list(GET fields 4 sum)
    if(QUORVEL_DOWNLOADS AND EXISTS "${QUORVEL_DOWNLOADS}/${file}")
        set(url "${QUORVEL_DOWNLOADS}/${file}")
    elseif(QUORVEL_MIRROR)
        set(url "${QUORVEL_MIRROR}/${directory}/${file}")
    else()
        message(FATAL_ERROR "${file} is not in QUORVEL_DOWNLOADS and QUORVEL_MIRROR is not set")
    endif()
    set(dependency_url_${name} "${url}")
    set(dependency_hash_${name} "SHA256=${sum}")
    # A SOURCE_SUBDIR without a CMakeLists.txt makes FetchContent only unpack; the libraries below that are not
    # built by their own CMake files get targets of ours.
    FetchContent_Declare(${name} URL "${url}" URL_HASH "SHA256=${sum}" DOWNLOAD_EXTRACT_TIMESTAMP TRUE
                         SOURCE_SUBDIR quorvel-unpack-only)
endforeach()

function(quiet_dependency_target target)
    if(TARGET ${target})
        get_target_property(aliased ${target} ALIASED_TARGET)
        if(aliased)
            set(target ${aliased})
        endif()
        set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF EXPORT_COMPILE_COMMANDS OFF)
        target_compile_options(${target} PRIVATE -w)
    endif()
endfunction()

# Everything links statically, so that the DLLs import Windows system libraries only. The cache entry is forced
# because some of the libraries declare their own default for it.
set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
set(BUILD_TESTING OFF)

# LZ4: the block codec only.
FetchContent_MakeAvailable(lz4)
add_library(lz4 STATIC ${lz4_SOURCE_DIR}/lib/lz4.c)
target_include_directories(lz4 SYSTEM PUBLIC ${lz4_SOURCE_DIR}/lib)
quiet_dependency_target(lz4)

# SQLite: the amalgamation is made from the source tree with the build machine's compiler and tclsh.
FetchContent_MakeAvailable(sqlite3)
set(sqlite_amalgamation ${CMAKE_BINARY_DIR}/_deps/sqlite3-amalgamation)
if(NOT EXISTS ${sqlite_amalgamation}/sqlite3.c)
    message(STATUS "Making the SQLite amalgamation")
    file(MAKE_DIRECTORY ${sqlite_amalgamation})
    execute_process(COMMAND env CC=gcc sh ${sqlite3_SOURCE_DIR}/configure --disable-tcl --disable-readline
                    WORKING_DIRECTORY ${sqlite_amalgamation} OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed)
        execute_process(COMMAND make sqlite3.c WORKING_DIRECTORY ${sqlite_amalgamation} OUTPUT_QUIET ERROR_QUIET
                        RESULT_VARIABLE failed)
    endif()
    if(failed OR NOT EXISTS ${sqlite_amalgamation}/sqlite3.c)
        message(FATAL_ERROR "making the SQLite amalgamation failed")
    endif()
endif()
add_library(sqlite3 STATIC ${sqlite_amalgamation}/sqlite3.c)
target_include_directories(sqlite3 SYSTEM PUBLIC ${sqlite_amalgamation})
target_compile_definitions(sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DEFAULT_MEMSTATUS=0
                                           SQLITE_DQS=0)
quiet_dependency_target(sqlite3)

# libogg and libvorbis with libvorbisenc.
FetchContent_MakeAvailable(libogg libvorbis)
set(ogg_generated ${CMAKE_BINARY_DIR}/_deps/ogg-generated)
file(MAKE_DIRECTORY ${ogg_generated}/ogg)
set(INCLUDE_INTTYPES_H 1)
set(INCLUDE_STDINT_H 1)
set(INCLUDE_SYS_TYPES_H 1)
set(SIZE16 int16_t)
set(USIZE16 uint16_t)
set(SIZE32 int32_t)
set(USIZE32 uint32_t)
set(SIZE64 int64_t)
set(USIZE64 uint64_t)
configure_file(${libogg_SOURCE_DIR}/include/ogg/config_types.h.in ${ogg_generated}/ogg/config_types.h @ONLY)
add_library(ogg STATIC ${libogg_SOURCE_DIR}/src/bitwise.c ${libogg_SOURCE_DIR}/src/framing.c)
target_include_directories(ogg SYSTEM PUBLIC ${libogg_SOURCE_DIR}/include ${ogg_generated})
quiet_dependency_target(ogg)
set(vorbis_sources analysis bitrate block codebook envelope floor0 floor1 info lookup lpc lsp mapping0 mdct psy
                   registry res0 sharedbook smallft synthesis window vorbisenc vorbisfile)
list(TRANSFORM vorbis_sources PREPEND ${libvorbis_SOURCE_DIR}/lib/)
list(TRANSFORM vorbis_sources APPEND .c)
add_library(vorbis STATIC ${vorbis_sources})
target_include_directories(vorbis SYSTEM PUBLIC ${libvorbis_SOURCE_DIR}/include PRIVATE ${libvorbis_SOURCE_DIR}/lib)
target_link_libraries(vorbis PUBLIC ogg)
quiet_dependency_target(vorbis)

# log4cplus, wide-character build, without its thread pool, tests and logging server.
set(UNICODE ON CACHE BOOL "" FORCE)
set(LOG4CPLUS_BUILD_TESTING OFF CACHE BOOL "" FORCE)
set(LOG4CPLUS_BUILD_LOGGINGSERVER OFF CACHE BOOL "" FORCE)
set(LOG4CPLUS_ENABLE_THREAD_POOL OFF CACHE BOOL "" FORCE)
set(LOG4CPLUS_ENABLE_DECORATED_LIBRARY_NAME OFF CACHE BOOL "" FORCE)
set(WITH_UNIT_TESTS OFF CACHE BOOL "" FORCE)
set(WITH_ICONV OFF CACHE BOOL "" FORCE)

FetchContent_MakeAvailable(log4cplus)
add_subdirectory(${log4cplus_SOURCE_DIR} ${log4cplus_BINARY_DIR} EXCLUDE_FROM_ALL SYSTEM)
quiet_dependency_target(log4cplus)

# Zydis with Zycore, for the hook layer's instruction decoding.
FetchContent_MakeAvailable(zycore-c)
FetchContent_MakeAvailable(zydis)
set(ZYAN_ZYCORE_PATH ${zycore-c_SOURCE_DIR} CACHE PATH "" FORCE)
set(ZYDIS_BUILD_SHARED_LIB OFF CACHE BOOL "" FORCE)
set(ZYDIS_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
set(ZYDIS_BUILD_TOOLS OFF CACHE BOOL "" FORCE)
set(ZYDIS_BUILD_MAN OFF CACHE BOOL "" FORCE)
set(ZYDIS_BUILD_DOXYGEN OFF CACHE BOOL "" FORCE)
set(ZYDIS_BUILD_TESTS OFF CACHE BOOL "" FORCE)
add_subdirectory(${zydis_SOURCE_DIR} ${zydis_BINARY_DIR} EXCLUDE_FROM_ALL SYSTEM)
quiet_dependency_target(Zydis)
quiet_dependency_target(Zycore)

# GoogleTest and Google Benchmark for the tests and benchmarks.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
FetchContent_MakeAvailable(googletest)
add_subdirectory(${googletest_SOURCE_DIR} ${googletest_BINARY_DIR} EXCLUDE_FROM_ALL SYSTEM)
foreach(target gtest gtest_main gmock gmock_main)
    quiet_dependency_target(${target})
endforeach()

set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
set(HAVE_STD_REGEX 1 CACHE INTERNAL "")
set(HAVE_STEADY_CLOCK 1 CACHE INTERNAL "")
set(HAVE_GNU_POSIX_REGEX 0 CACHE INTERNAL "")
set(HAVE_POSIX_REGEX 0 CACHE INTERNAL "")
set(HAVE_THREAD_SAFETY_ATTRIBUTES 0 CACHE INTERNAL "")
FetchContent_MakeAvailable(benchmark)
add_subdirectory(${benchmark_SOURCE_DIR} ${benchmark_BINARY_DIR} EXCLUDE_FROM_ALL SYSTEM)
quiet_dependency_target(benchmark)
quiet_dependency_target(benchmark_main)

# libjpeg-turbo with its SIMD code, built by its own CMake files with our toolchain.
ExternalProject_Add(libjpeg-turbo-build
    URL "${dependency_url_libjpeg-turbo}"
    URL_HASH "${dependency_hash_libjpeg-turbo}"
    DOWNLOAD_EXTRACT_TIMESTAMP TRUE
    PREFIX ${CMAKE_BINARY_DIR}/_deps/libjpeg-turbo
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF
               -DREQUIRE_SIMD=ON -DWITH_TURBOJPEG=ON -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
               -DCMAKE_INSTALL_LIBDIR:STRING=lib -DCMAKE_POLICY_VERSION_MINIMUM=3.5
    BUILD_BYPRODUCTS <INSTALL_DIR>/lib/libjpeg.a
    UPDATE_COMMAND "" INSTALL_COMMAND ${CMAKE_COMMAND} --build . --target install)
ExternalProject_Get_Property(libjpeg-turbo-build INSTALL_DIR)
file(MAKE_DIRECTORY ${INSTALL_DIR}/include)
add_library(jpeg STATIC IMPORTED GLOBAL)
set_target_properties(jpeg PROPERTIES IMPORTED_LOCATION ${INSTALL_DIR}/lib/libjpeg.a
                                      INTERFACE_INCLUDE_DIRECTORIES ${INSTALL_DIR}/include)
add_dependencies(jpeg libjpeg-turbo-build)
