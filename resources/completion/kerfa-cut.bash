# bash completion for kerfa-cut                            -*- shell-script -*-

_kerfa_cut()
{
    local cur prev words cword
    _init_completion || return

    local valued='--grid --split --tile --lines --auto-tolerance --auto-depth
        --gutter --offset --merge --background --tolerance --save-grid --name
        --manifest --html --boxes --jpeg-quality --gif-left --gif-top -o -j'
    # --atlas FORMAT FILE
    if ((cword > 1)) && [[ ${words[cword - 2]} == --atlas ]]; then
        _filedir json
        return
    fi
    case $prev in
        --atlas)
            COMPREPLY=($(compgen -W 'json-hash json-array' -- "$cur"))
            return
            ;;
        -o)
            _filedir -d
            return
            ;;
        --grid | --save-grid)
            _filedir grd
            return
            ;;
        --manifest)
            _filedir json
            return
            ;;
        --html)
            _filedir '@(htm|html)'
            return
            ;;
        --split | --tile | --lines | --auto-tolerance | --auto-depth | \
            --gutter | --offset | --merge | --background | --tolerance | \
            --name | --boxes | --jpeg-quality | --gif-left | --gif-top | -j)
            return
            ;;
    esac

    local i positional=0 options_end=
    for ((i = 1; i < cword; i++)); do
        if [[ $options_end || ${words[i]} != -* ]]; then
            ((positional++))
        elif [[ ${words[i]} == -- ]]; then
            options_end=1
        elif [[ " ${valued//$'\n'/ } " == *" ${words[i]} "* ]]; then
            ((i++))
        elif [[ ${words[i]} == --atlas ]]; then
            ((i += 2))
        fi
    done

    if [[ ! $options_end && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$valued --auto-grid --sprites --trim
            --skip-empty --pad --atlas --no-clobber --force --list
            --webp-lossy --gif-interlaced --gif-transparent --lossless
            --lossless=snap --help
            --version --" -- "$cur"))
        return
    fi
    # IMAGE: a picture kerfa-cut reads; TARGET: a name in a format it writes.
    # After the first picture either may come (several pictures).
    if ((positional == 0)); then
        _filedir '@(bmp|jpg|jpeg|tif|tiff|gif|pcx|tga|png|webp|wmf|emf)'
    elif ((positional == 1)); then
        _filedir '@(bmp|gif|jpg|pcx|png|tga|tif|webp)'
    fi
} &&
    complete -F _kerfa_cut kerfa-cut

# ex: filetype=sh
