#!/bin/sh
# g++ as Ubuntu, Alpine and Gentoo ship it: with _FORTIFY_SOURCE predefined
# whenever it optimises.  A build with it as its compiler must give no
# "_FORTIFY_SOURCE redefined" warning.
for option in "$@"; do
    case $option in
    -O | -O[1-9s] | -Ofast) exec g++ -D_FORTIFY_SOURCE=2 "$@" ;;
    esac
done
exec g++ "$@"
