# SPDX-License-Identifier: MIT
# bash completion for orvinctl
_orvinctl() {
    local cur prev words cword
    _init_completion || return

    local globals="--simulate --json --yes -y --help -h"
    local commands="status version doctor info set led profile button performance lighting factory-reset firmware watch"

    # The command is the first word that is not an option.
    local i command="" sub=""
    for ((i = 1; i < cword; i++)); do
        [[ ${words[i]} == -* ]] && continue
        if [[ -z $command ]]; then
            command=${words[i]}
        elif [[ -z $sub ]]; then
            sub=${words[i]}
        fi
    done

    if [[ $cur == -* ]]; then
        local extra=""
        case $command in
            performance) extra="--rate --response-time --lod --stage-count --active-stage --stage" ;;
            lighting) extra="--effect --color --option --value-a --value-b --value-c" ;;
            button) extra="--hex" ;;
        esac
        COMPREPLY=($(compgen -W "$globals $extra" -- "$cur"))
        return
    fi

    case $command in
        "") COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
        set) [[ -z $sub ]] && COMPREPLY=($(compgen -W "rate response-time lod angle-snapping" -- "$cur")) ;;
        led) [[ -z $sub ]] && COMPREPLY=($(compgen -W "on off" -- "$cur")) ;;
        profile)
            if [[ -z $sub ]]; then
                COMPREPLY=($(compgen -W "show export import select add delete sync reset copy" -- "$cur"))
            elif [[ $sub == export || $sub == import ]]; then
                _filedir json
            fi
            ;;
        button) [[ -z $sub ]] && COMPREPLY=($(compgen -W "set launch" -- "$cur")) ;;
        lighting) [[ -z $sub ]] && COMPREPLY=($(compgen -W "save preview" -- "$cur")) ;;
        firmware)
            if [[ -z $sub ]]; then
                COMPREPLY=($(compgen -W "update version" -- "$cur"))
            elif [[ $sub == update ]]; then
                _filedir
            fi
            ;;
    esac
} &&
    complete -F _orvinctl orvinctl
