# What every project of this tree builds with: the program, the fuzz targets and the image generator.
#   include(GpaSettings) after project(); the default build type is GPA_DEFAULT_BUILD_TYPE where it is set.
# Gives C++20 without extensions, a build type, the option GPA_WERROR and the INTERFACE target calc_warnings.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    if(NOT DEFINED GPA_DEFAULT_BUILD_TYPE)
        set(GPA_DEFAULT_BUILD_TYPE Release)
    endif()
    set(CMAKE_BUILD_TYPE ${GPA_DEFAULT_BUILD_TYPE} CACHE STRING "Build type" FORCE)
endif()

option(GPA_WERROR "Treat compiler warnings as errors" OFF)
add_library(calc_warnings INTERFACE)
target_compile_options(calc_warnings INTERFACE -Wall -Wextra -Wpedantic $<$<BOOL:${GPA_WERROR}>:-Werror>)
