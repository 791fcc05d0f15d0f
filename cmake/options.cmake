# Build-wide settings: language level, compiler cache, sanitizers, build settings.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

option(VINDREL_BUILD_TESTS "Build the test programs" ON)
option(VINDREL_BUILD_BENCHMARKS "Build the benchmark program" ON)
option(VINDREL_BUILD_PLUGINS "Build the four deliverables" ON)
set(VINDREL_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")

set(VINDREL_UPDATE_BASE_URL "https://updates.vindrel.invalid" CACHE STRING
    "Base address of the update endpoint (the check asks <base>/version.php?product=Vindrel)")
set(VINDREL_ACCOUNT_URL "https://account.vindrel.invalid" CACHE STRING
    "Address of the maker's account page, opened from the update notice")

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# The DSP's finite-value guards rely on IEEE semantics: never build with fast-math.
string(REPLACE "-ffast-math" "" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
add_compile_options(-fno-fast-math)

if(VINDREL_SANITIZE)
    string(REPLACE "," ";" _vindrel_sanitizers "${VINDREL_SANITIZE}")
    set(_vindrel_flags "")
    foreach(s IN LISTS _vindrel_sanitizers)
        list(APPEND _vindrel_flags "-fsanitize=${s}")
    endforeach()
    if("undefined" IN_LIST _vindrel_sanitizers)
        list(APPEND _vindrel_flags "-fsanitize=float-cast-overflow" "-fno-sanitize-recover=all")
    endif()
    add_compile_options(${_vindrel_flags} -fno-omit-frame-pointer -g)
    add_link_options(${_vindrel_flags})
endif()
