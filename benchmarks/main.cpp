// Runs every registered benchmark and writes the figures to the results file as well
// as to the console. Pass --benchmark_out=... to write them elsewhere.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

int main (int argc, char** argv)
{
    std::vector<char*> args (argv, argv + argc);
    std::string out = std::string ("--benchmark_out=") + VINDREL_BENCH_RESULTS;
    std::string format = "--benchmark_out_format=console";
    bool hasOut = false;
    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]).rfind ("--benchmark_out=", 0) == 0)
            hasOut = true;
    if (! hasOut)
    {
        args.push_back (out.data());
        args.push_back (format.data());
    }
    int n = static_cast<int> (args.size());
    benchmark::Initialize (&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
