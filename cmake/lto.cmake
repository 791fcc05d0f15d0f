# Link-time optimisation of the Release build. JUCE's recommended flags leave GCC's
# back end to one serial job per link, the longest step of a fresh build; -flto=auto
# at the link runs its partitions on all cores. The compile flag stays plain -flto,
# as JUCE's, so the compiler cache keeps its hits.
option(VINDREL_LTO "Link the Release build with link-time optimisation" ON)

add_library(vindrel_lto_flags INTERFACE)
if(VINDREL_LTO)
    target_compile_options(vindrel_lto_flags INTERFACE $<$<CONFIG:Release>:-flto>)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_link_options(vindrel_lto_flags INTERFACE $<$<CONFIG:Release>:-flto=auto>)
    else()
        target_link_options(vindrel_lto_flags INTERFACE $<$<CONFIG:Release>:-flto>)
    endif()
endif()
