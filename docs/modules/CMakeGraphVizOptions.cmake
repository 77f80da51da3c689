# Options for `cmake --graphviz`, read by `make module-map`: only the project's modules and the
# outside libraries they name, no tests, benchmarks or helper targets.
set(GRAPHVIZ_GRAPH_NAME "trellis modules")
set(GRAPHVIZ_EXECUTABLES FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "^trellis_warnings$" "^trellis_bench_support$" "GTest" "gtest" "gmock"
    "benchmark" "Threads" "^-" "^trellis_app$" "^/" "CLI11" "^PkgConfig::TEST_")
