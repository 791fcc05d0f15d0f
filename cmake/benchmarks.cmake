# The benchmark program: cost per sample of the DSP units and the whole plug-in.
find_package(benchmark REQUIRED)
file(GLOB VINDREL_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/benchmarks/*.cpp")
if(VINDREL_BENCH_SOURCES)
    add_executable(vindrel_bench ${VINDREL_BENCH_SOURCES})
    vindrel_link_core_only(vindrel_bench)
    target_link_libraries(vindrel_bench PRIVATE benchmark::benchmark)
endif()

# The whole plug-in's real-time factor, and its output for a fixed set of patches (for
# comparing two builds bit for bit), on the effect build's shared code.
if(VINDREL_BUILD_PLUGINS)
    vindrel_add_shared_code_program(vindrel_engine_bench "${CMAKE_SOURCE_DIR}/benchmarks/engine/EngineBench.cpp")
    vindrel_add_shared_code_program(vindrel_engine_dump "${CMAKE_SOURCE_DIR}/benchmarks/engine/EngineDump.cpp")
endif()
