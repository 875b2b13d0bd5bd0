cmake_minimum_required(VERSION 3.25)
# Run with cmake -P: the real layer declarations load, then a pair of layers that use each other.
# The configure step must stop at the first of them with a message that says why.
include(${LAYERS})
cw_layer(lower_probe USES platform upper_probe)
cw_layer(upper_probe USES lower_probe)
message(STATUS "a cycle of layers was accepted")
